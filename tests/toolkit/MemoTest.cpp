#include "Memo.h"
#include "MemoFile.h"
#include "ModalScript.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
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
        {"a picture only", [](QMimeData& data) { data.setData("image/png", "\x89PNG"); }, "keep "},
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

// A line longer than the editor takes is refused whole, named in the error box.
TEST(Memo, APastedLineTooLongForTheEditorIsRefused) {
    TMemo memo;
    memo.show();
    memo.setPlainText("keep ");
    memo.moveCursor(QTextCursor::End);
    auto* data = new QMimeData;
    data->setText("a\n" + QString(static_cast<qsizetype>(MaxMemoLineCharacters) + 1, 'x'));
    QGuiApplication::clipboard()->setMimeData(data);
    QString message;
    TModalScript script;
    script.Then("VEDRUN", [&](QWidget* box) {
        message = qobject_cast<QMessageBox*>(box)->text();
        PressKey(box, Qt::Key_Return);
    });
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(message, "Vrstica 2 prilepljenega besedila ima 1.000.001 znak; urejevalnik "
                       "sprejme vrstice do 1.000.000 znakov.");
    EXPECT_EQ(memo.toPlainText(), "keep ");
}
