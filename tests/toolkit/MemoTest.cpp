#include "Memo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// Ctrl+V takes whatever the clipboard holds: data with no format at all (an X clipboard that no
// program owns gives such data) pastes nothing and leaves the text as it was.
TEST(Memo, PasteTakesWhateverTheClipboardHolds) {
    const struct {
        const char* holds;
        std::function<void(QMimeData&)> fill;
        QString text;
    } cases[] = {
        {"no format", [](QMimeData&) {}, "keep "},
        {"text", [](QMimeData& data) { data.setText("čaj"); }, "keep čaj"},
        {"a picture only", [](QMimeData& data) { data.setData("image/png", "\x89PNG"); },
         "keep "},
    };
    TMemo memo;
    memo.show();
    for (const auto& c : cases) {
        memo.setPlainText("keep ");
        memo.moveCursor(QTextCursor::End);
        auto* data = new QMimeData;
        c.fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(memo.toPlainText(), c.text) << c.holds;
    }
}
