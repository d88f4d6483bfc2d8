/*
 * Opens real modal error boxes and checks their text, layout, size, keys and answers. ShowErrorBox
 * and AskAfterError return after the box is closed, so each test first gives a TModalScript a
 * callback for the box with the caption "VEDRUN". The callback measures the box while it is open,
 * stores the results in the test's locals and closes it as its last step; the assertions come
 * after the call has returned. script.Done() tells whether the script ran to its end, and
 * Trouble() goes into the failure's message. WithClosingPeriod is tested by itself and then serves
 * to build the text expected in the box.
 */
#include "ErrorBox.h"
#include "Button.h"
#include "EventHandler.h"
#include "Eventually.h"
#include "Exception.h"
#include "ModalScript.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// The last character decides by its code: '/' (0x2F) and '5' (0x35) lie above '.' (0x2E) and get a
// period, while '%', ')', quotes, ',' and '-' lie below it and do not. The last byte of "č" is
// 0x8D, negative where char is signed, yet it has to count as above. '^' is above too, but a last
// line that holds just a caret stays bare, since a period there would spoil the pointer; "a ^" is
// ordinary text and gets one.
TEST(WithClosingPeriod, APeriodOnlyAfterACharacterAboveThePeriod) {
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
    // Handled stands between the signal and the lambda, so the exception ends in the error box
    // instead of passing out through Qt's event handling.
    QObject::connect(button, &QPushButton::clicked, Handled([&] {
                         ++runs;
                         throw Exception("Disk full");
                     }));
    window.show();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    {
        // The block ends this script before the next one is made, so the second box is answered by
        // the second script.
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            text = message->text();
            icon = message->icon();
            buttons = static_cast<int>(message->buttons().size());
            PressKey(box, Qt::Key_Return);
        });
        // The click returns after the handler's box has been closed, so the captured values can be
        // checked on the next lines.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(text, "Disk full.");
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, 1);
    }

    // A second failure shows that the first one left the button and the event loop working. This
    // time the keyboard sets it off and Esc closes the box.
    TModalScript again;
    again.Then("VEDRUN", [](QWidget* box) { PressKey(box, Qt::Key_Escape); });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EVENTUALLY(runs == 2);
    EXPECT_TRUE(again.Done()) << again.Trouble().toStdString();
}

namespace {
// The view of a shown error box that displays its message.
QTextEdit* MessageView(QWidget* box) {
    // Null if the box has no such view. Callers test for that and leave their start values in
    // place, which later assertions reject.
    return box->findChild<QTextEdit*>("MessageText");
}

// Goes through the paragraphs from the top and gives the first whose whole text equals the line,
// or an invalid block if none does.
QTextBlock BlockHolding(QTextEdit* view, const QString& line) {
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        if (block.text() == line)
            return block;
    return {};
}

// Where a character of a block stands across the document, as its layout draws it.
qreal XOf(QTextEdit* view, const QTextBlock& block, qsizetype at) {
    // Adds the left edge of the block, the offset of its layout and the character's place within
    // its line, so that places in two different blocks can be compared. The layout has to exist
    // already, which is why this is called while the box is shown.
    const QTextLayout* layout = block.layout();
    return view->document()->documentLayout()->blockBoundingRect(block).x() +
           layout->position().x() + layout->lineForTextPosition(int(at)).cursorToX(int(at));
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
        // The caret line is taken to be the one right after the line that starts with "LINE ", so
        // each case must have both, in this order.
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const QString& line) { return line.startsWith("LINE "); });
        ASSERT_NE(at, lines.end());
        const QString& sql = *at;
        const QString& carets = *(at + 1);
        // Start values that fail: -1 and -2 lie further apart than the tolerance of 0.5, and no
        // lines, a range of -1 and false each differ from what is expected. A callback that finds
        // no view or no matching block therefore cannot pass.
        qreal caretX = -1;
        qreal pointedX = -2;
        int sqlLines = 0;
        int scrollAcross = -1;
        bool fixedWidth = false;
        QString shown;
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            if (QTextEdit* view = MessageView(box)) {
                const QTextBlock sqlBlock = BlockHolding(view, sql);
                const QTextBlock caretBlock = BlockHolding(view, carets);
                if (sqlBlock.isValid() && caretBlock.isValid()) {
                    caretX = XOf(view, caretBlock, carets.indexOf('^'));
                    pointedX = XOf(view, sqlBlock, sql.indexOf(c.pointed));
                    sqlLines = sqlBlock.layout()->lineCount();
                    // QFontInfo tells of the font really in use, which may differ from the one
                    // asked for. Spaces place the caret rightly if they are as wide as the letters
                    // above them.
                    fixedWidth = QFontInfo(sqlBlock.charFormat().font()).fixedPitch();
                }
                scrollAcross = view->horizontalScrollBar()->maximum();
            }
            PressKey(box, Qt::Key_Return);
        });
        ShowErrorBox(c.message);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        // Places are fractions of a pixel, so half a pixel of difference is let through.
        EXPECT_NEAR(caretX, pointedX, 0.5);
        EXPECT_EQ(sqlLines, 1) << "the quoted line wraps";
        EXPECT_TRUE(fixedWidth);
        EXPECT_EQ(scrollAcross, 0) << "the quoted line is wider than the box";
        // Some of the messages end in the caret line, and the closing period must not be put
        // behind the caret.
        EXPECT_FALSE(shown.endsWith("^.")) << shown.toStdString();
    }
}

namespace {
// Each line begins with its break, so the result can be added to a message that has no break at
// its end: two lines of "a" give "\n1 a\n2 a". The numbers keep the lines apart.
std::string ManyLines(int count, const std::string& line) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "\n" + std::to_string(i) + " " + line;
    return text;
}

// What is read from a box while it is open, since the box is gone when ShowErrorBox returns. If
// the view is not found, Text stays empty, Scrolled -1 and Covered false, and the test fails on
// them.
struct TShownMessage {
    QString Text;         // what the box's view displays
    QString BoxText;      // the box's own text
    int Hidden = -1;      // how far the view scrolls down
    int Scrolled = -1;    // how far down it shows
    bool Covered = false; // the visible part and the scroll range hold the whole text
    // Taken with the window's frame, as the frame too must fit into Room.
    QSize Size;
    QSize Minimum;
    QSize Maximum;
    QSize Room;
};

// Shows the message, reads the box and closes it with Enter. The callback writes into a local by
// reference, which holds because ShowErrorBox does not return before the box is closed.
TShownMessage Show(const std::string& message) {
    TShownMessage shown;
    TModalScript script;
    script.Then("VEDRUN", [&](QWidget* box) {
        shown.BoxText = qobject_cast<QMessageBox*>(box)->text();
        if (QTextEdit* view = MessageView(box)) {
            shown.Text = view->document()->toPlainText();
            shown.Hidden = view->verticalScrollBar()->maximum();
            shown.Scrolled = view->verticalScrollBar()->value();
            // The document's height may be a fraction while the view counts whole pixels, so it is
            // rounded up: with 500.4 of text and 200 visible, the range must be at least 301.
            shown.Covered = view->viewport()->height() + shown.Hidden >=
                            std::ceil(view->document()->size().height());
        }
        shown.Size = box->frameGeometry().size();
        shown.Minimum = box->minimumSize();
        shown.Maximum = box->maximumSize();
        shown.Room = box->screen()->availableSize();
        PressKey(box, Qt::Key_Return);
    });
    ShowErrorBox(message);
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    return shown;
}
} // namespace

// Every line of the message is displayed, reachable by scrolling at worst, and the box stays
// within the screen and the user's to resize.
TEST(ErrorBox, ShowsTheWholeMessage) {
    // The dump's message has 202 lines, two of its own and 200 added. The run of 30000 letters has
    // no place to break between words, so it must be broken inside the run to be reached by
    // scrolling down.
    const struct {
        std::string name;
        std::string message;
        bool scrolls;
    } cases[] = {
        // As psql prints it for `selec 1`, less its "ERROR:  ".
        {"syntax error", "syntax error at or near \"selec\"\nLINE 1: selec 1\n        ^", false},
        {"three statements",
         "relation \"nosuch\" does not exist\nLINE 1: select * from nosuch;\n"
         "                      ^\nStatement 2, on line 3, failed; the statement before it was "
         "carried out and its work committed, and the statement after it was not run",
         false},
        {"a dump failing half-way",
         "UNIQUE constraint failed: kraj.id\nStatement 29999, on line 30001, failed; the 29998 "
         "statements before it were carried out" +
             ManyLines(200, "of the statements the dump holds after it was not run"),
         true},
        {"one long line", std::string(30000, 'x'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TShownMessage shown = Show(c.message);
        EXPECT_EQ(shown.BoxText.toStdString(), WithClosingPeriod(c.message));
        EXPECT_EQ(shown.Text.toStdString(), WithClosingPeriod(c.message));
        EXPECT_TRUE(shown.Covered);
        EXPECT_EQ(shown.Hidden > 0, c.scrolls) << shown.Hidden;
        // The view must open at its top, also where the text is longer than the view.
        EXPECT_EQ(shown.Scrolled, 0) << "the message's first line is out of sight";
        EXPECT_LE(shown.Size.height(), shown.Room.height());
        EXPECT_LE(shown.Size.width(), shown.Room.width());
        // A fixed size would make the minimum and the maximum equal, so room between them means
        // the box can be resized.
        EXPECT_LT(shown.Minimum.height(), shown.Maximum.height());
        EXPECT_LT(shown.Minimum.width(), shown.Maximum.width());
    }
}

TEST(ErrorBox, TheUserResizesIt) {
    QSize before;
    QSize after;
    QSize asked;
    TModalScript script;
    script.Then("VEDRUN", [&](QWidget* box) {
        before = box->size();
        asked = before + QSize(120, 90);
        // resize() keeps within the minimum and maximum size, so a box of fixed size would keep
        // its old one and after would differ from asked.
        box->resize(asked);
        after = box->size();
        PressKey(box, Qt::Key_Return);
    });
    ShowErrorBox("Disk full");
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(after, asked) << before.width() << "x" << before.height();
}

// Ctrl+C, wherever the focus is in the box, and the view's "Kopiraj" copy the message whole.
TEST(ErrorBox, CopiesTheWholeMessage) {
    // The message ends in a period already, so none is added and the copies must equal it exactly.
    const std::string message = "syntax error at or near \"selec\"\nLINE 1: selec 1\n        ^\n"
                                "Statement 1, on line 1, failed.";
    QString byKey;
    QString byMenu;
    QStringList menu;
    TModalScript script;
    script.Then("VEDRUN", [&](QWidget* box) {
        // Known text goes in first, so that a key which copies nothing is noticed. It is put back
        // before the menu's turn, or the key's copy would pass for the menu's.
        QGuiApplication::clipboard()->setText("before");
        // The key goes to the widget that has the focus when the box opens, as it would when a
        // user types it.
        QTest::keyClick(box->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        byKey = QGuiApplication::clipboard()->text();
        QGuiApplication::clipboard()->setText("before");
        if (QTextEdit* view = MessageView(box))
            for (QAction* action : view->actions()) {
                // Every action of the view is noted and triggered. The joined names then prove
                // that "Kopiraj" is there and is the single one.
                menu << action->text();
                action->trigger();
            }
        byMenu = QGuiApplication::clipboard()->text();
        PressKey(box, Qt::Key_Return);
    });
    ShowErrorBox(message);
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(byKey.toStdString(), message);
    EXPECT_EQ(menu.join(", ").toStdString(), "Kopiraj");
    EXPECT_EQ(byMenu.toStdString(), message);
}

// The question's box keeps its answers with the message in its view: "Ne" is what Enter, Esc
// and the close box give.
TEST(AskAfterError, OnlyDaSaysYes) {
    // The button is found by its label, where "&" marks the shortcut letter. If no label matches,
    // nothing is clicked and the box stays open.
    const auto clickDa = [](QWidget* box) {
        for (QAbstractButton* button : qobject_cast<QMessageBox*>(box)->buttons())
            if (button->text() == "&Da")
                QTest::mouseClick(button, Qt::LeftButton);
    };
    const struct {
        std::string name;
        std::function<void(QWidget*)> answer;
        bool yes;
    } cases[] = {
        {"Enter", [](QWidget* box) { PressKey(box, Qt::Key_Return); }, false},
        {"Esc", [](QWidget* box) { PressKey(box, Qt::Key_Escape); }, false},
        {"close box", [](QWidget* box) { box->close(); }, false},
        {"Da", clickDa, true},
    };
    const std::string message = "relation \"nosuch\" does not exist\nLINE 1: select * from "
                                "nosuch\n                      ^";
    const std::string question = "Odprem datoteko v urejevalniku na mestu napake?";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        QString copied;
        TModalScript script;
        // The text is read and copied before the answer is given, because the answer closes the
        // box.
        script.Then("VEDRUN", [&](QWidget* box) {
            if (QTextEdit* view = MessageView(box))
                shown = view->document()->toPlainText();
            QGuiApplication::clipboard()->setText("before");
            QTest::keyClick(box->focusWidget(), Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            c.answer(box);
        });
        EXPECT_EQ(AskAfterError(message, question), c.yes);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        // An empty line parts the message from the question, and no period is added after the
        // caret or after the question mark.
        EXPECT_EQ(shown.toStdString(), message + "\n\n" + question);
        EXPECT_EQ(copied.toStdString(), message + "\n\n" + question);
    }
}

// The window manager's title font is not known: the platform's title font, bold, and the room of
// three title-bar buttons are the least a title bar takes.
TEST(ErrorBox, IsAtLeastAsWideAsItsCaption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int buttons = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The messages are short, so that the caption and not the text sets the least width.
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
