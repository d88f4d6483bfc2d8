#pragma once
#include "TestTime.h"

#include <QTest>
#include <gtest/gtest.h>

// Waits, running the event loop, until the condition holds, and fails the GoogleTest test when it
// never does. Qt's own QTRY_ checks report to Qt Test's log, which a GoogleTest program never
// reads.
#define EXPECT_EVENTUALLY(condition) EXPECT_WITHIN(5000, condition)

// The same with a bound of its own, for work that takes long (a million rows read); the bound
// grows with the build (TestTime.h).
#define EXPECT_WITHIN(milliseconds, condition)                                                     \
    EXPECT_TRUE(                                                                                   \
        QTest::qWaitFor([&] { return static_cast<bool>(condition); }, BoundMs(milliseconds)))      \
        << "never came true: " #condition
