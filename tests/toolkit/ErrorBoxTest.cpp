/*
 * Checks how an error message becomes a message box: its closing punctuation, its place as the
 * fallback for a handler that throws, and its layout. The box is modal, so each test first sets up
 * a script that will inspect and close it, and only then triggers the error. Values are copied out
 * while the box is open and compared after it has closed. The layout tests measure in pixels with
 * the label's own font, since the caret must line up on the screen and not just in the string.
 */
#include "ErrorBox.h"
#include "Button.h"
#include "EventHandler.h"
#include "Eventually.h"
#include "Exception.h"
#include "ModalScript.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

// The rule goes by character code: the last character must rank above '.', which is 0x2E. So '-'
// (0x2D), ')' (0x29) and '%' (0x25) get no period, while '/' (0x2F) and '5' (0x35) do. The last
// byte of "č" in UTF-8 is 0x8D, which counts as above only when bytes are compared as unsigned.
TEST(WithClosingPeriod, APeriodOnlyAfterACharacterAboveThePeriod) {
    // '^' (0x5E) ranks above the period too, so a caret line needs its own exception: a caret with
    // nothing but spaces before it on the last line stays bare. In "a ^" other text shares the
    // line, and the period is added.
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see log)", "(see log)"},
        {"Cannot connect to database 'DBVEDRUN'", "Cannot connect to database 'DBVEDRUN'"},
        {"said \"no\"", "said \"no\""},
        {"a,", "a,"},
        {"a-", "a-"},
        {"trailing ", "trailing "},
        {"I/O error 5", "I/O error 5."},
        {"path/", "path/."},
        {"100%", "100%"},
        {"črka č", "črka č."},
        // An engine's caret line ends the message or comes before further lines.
        {"syntax error\nLINE 1: select * from nonexist\n                      ^",
         "syntax error\nLINE 1: select * from nonexist\n                      ^"},
        {"x\n^", "x\n^"},
        {"LINE 2: SELECT * FROM nosuch\n                      ^\nStatement 2, on line 2, failed",
         "LINE 2: SELECT * FROM nosuch\n                      ^\nStatement 2, on line 2, failed."},
        {"a ^", "a ^."},
        {"^ a", "^ a."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithClosingPeriod(c.message), c.shown) << c.message;
}

TEST(DefaultHandler, AFailingHandlerShowsTheErrorBoxAndTheLoopGoesOn) {
    QWidget window;
    auto* button = new TButton("Go", &window);
    int runs = 0;
    // Handled stands between the lambda and Qt's signal delivery, where an exception must not pass
    // through. Counting before the throw makes runs include the failed ones.
    QObject::connect(button, &QPushButton::clicked, Handled([&] {
                         ++runs;
                         throw Exception("Disk full");
                     }));
    window.show();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    {
        // The click returns only once the box is closed, so the script has to be in place
        // beforehand. The enclosing block ends this script before the second one is made.
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            text = message->text();
            icon = message->icon();
            buttons = static_cast<int>(message->buttons().size());
            // Without this key press the box would stay open and the click below would never
            // return.
            PressKey(box, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        // The thrown text had no period, so this also shows that the message passes through the
        // closing-period rule on its way to the box.
        EXPECT_EQ(text, "Disk full.");
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, 1);
    }

    // The second round goes by keyboard: Return on the focused button must run the handler again,
    // and Escape must close the box as Return did. Reaching a second run proves that the first
    // exception left the button and the event loop working.
    TModalScript again;
    again.Then("VEDRUN", [](QWidget* box) { PressKey(box, Qt::Key_Escape); });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EVENTUALLY(runs == 2);
    EXPECT_TRUE(again.Done()) << again.Trouble().toStdString();
}

namespace {
// Whether Qt's own text layout, wrapping words as a label does, puts the text on one line.
bool FitsOnALine(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // Word wrap moves a whole last word to the next line, which a plain comparison of widths could
    // miss.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine must be called between beginLayout and endLayout. Setting the width then fills
    // the line with as many words as fit.
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    // If a word had been left over for a second line, this line would hold fewer characters than
    // the text.
    return line.textLength() == text.size();
}

// The label of a shown error box that holds its message.
QLabel* MessageLabel(QWidget* box) {
    // A message box has other labels too, such as the one for its icon, so the right one is
    // recognised by its text. The result is null when none matches, and the box passed in must be
    // a QMessageBox.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == qobject_cast<QMessageBox*>(box)->text())
            return label;
    return nullptr;
}
} // namespace

// The messages as PostgreSQL's libpq and the data layer shape them; the caret points at the word.
TEST(ErrorBox, TheCaretStandsUnderTheCharacterItPointsAt) {
    const struct {
        std::string message;
        QString pointed;
    } cases[] = {
        {"relation \"nonexist\" does not exist\nLINE 1: select * from nonexist\n"
         "                      ^",
         "nonexist"},
        {"relation \"nosuch\" does not exist\nLINE 2: SELECT * FROM nosuch\n"
         "                      ^\nStatement 2, on line 2, failed; the statement before it was "
         "carried out",
         "nosuch"},
        {"column \"iii\" does not exist\nLINE 1: select iii, x from t\n               ^\n"
         "HINT:  Perhaps you meant to reference the column \"t.i\".",
         "iii"},
        // Wider than a message box lets a line be before it wraps its words (psql's own text).
        {"syntax error at or near \"\\\"\nLINE 5: \\restrict "
         "flVVx3Kd8mQpTz0aLw7nRcY2uHbJ5eGs9iOqXkN4vMfD1tUyP6...\n        ^\n"
         "Statement 4, on line 5, failed; the 3 statements before it were carried out, but the "
         "engine rolled back their work",
         "\\restrict"},
        // As the server quotes a long line: its end, cut short.
        {"relation \"city\" does not exist\nLINE 1: ...the line', name, "
         "nosuch_column_with_a_long_name from city\n" +
             std::string(64, ' ') + "^",
         "city"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QStringList lines = QString::fromStdString(c.message).split('\n');
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const QString& line) { return line.startsWith("LINE "); });
        // Stops the test before a missing line is dereferenced. The caret line is taken as the one
        // right after it, so each message must have one there.
        ASSERT_NE(at, lines.end());
        const QString& sql = *at;
        const QString& carets = *(at + 1);
        // The starting values are chosen to fail: the two positions differ and wraps is true, so a
        // box that never appeared or whose label was not found cannot pass.
        int caretX = -1;
        int pointedX = -2;
        int sqlWidth = 0;
        int labelWidth = 0;
        bool wraps = true;
        QString shown;
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            if (QLabel* label = MessageLabel(box)) {
                const QFontMetrics metrics(label->font());
                // Both positions are pixel widths of the text to the left. They agree only if the
                // spaces before the caret are as wide as the characters before the word, as in a
                // fixed-pitch font.
                caretX = metrics.horizontalAdvance(carets.left(carets.indexOf('^')));
                pointedX = metrics.horizontalAdvance(sql.left(sql.indexOf(c.pointed)));
                sqlWidth = metrics.horizontalAdvance(sql);
                labelWidth = label->contentsRect().width();
                wraps = !FitsOnALine(sql, label->font(), labelWidth);
            }
            PressKey(box, Qt::Key_Return);
        });
        ShowErrorBox(c.message);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(caretX, pointedX);
        EXPECT_GE(labelWidth, sqlWidth) << "the quoted line wraps";
        EXPECT_FALSE(wraps) << "the quoted line wraps at its last word";
        // Matters for the first and last messages, which end in the caret: a period there would
        // look like part of the pointer.
        EXPECT_FALSE(shown.endsWith("^.")) << shown.toStdString();
    }
}

// The window manager's title font is not known: the platform's title font, bold, and the room of
// three title-bar buttons are the least a title bar takes.
TEST(ErrorBox, IsAtLeastAsWideAsItsCaption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    // Counts each button as a square as high as the title bar: at a height of 30 px the three take
    // 90 px.
    const int buttons = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The messages are short, "x" above all, so the text alone would not make the box wide enough
    // for its caption.
    for (const std::string message : {"Disk full", "x", "Cannot open file"}) {
        int width = 0;
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            width = box->width();
            PressKey(box, Qt::Key_Return);
        });
        ShowErrorBox(message);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_GE(width, QFontMetrics(title).horizontalAdvance("VEDRUN") + buttons) << message;
    }
}
