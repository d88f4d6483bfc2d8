#pragma once
#include <QTest>
#include <gtest/gtest.h>

// Waits, running the event loop, until the condition holds, and fails the GoogleTest test when it
// never does. Qt's own QTRY_ checks report to Qt Test's log, which a GoogleTest program never reads.
#define EXPECT_EVENTUALLY(condition)                                                               \
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000))              \
        << "never came true: " #condition
