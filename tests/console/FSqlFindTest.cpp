/*
 * Tests the find bar over two memos, the SQL editor and the history of statements run. The fixture
 * runs a statement first, so that the history holds text, and then types three short lines into
 * the editor. FindFrom opens the bar with Ctrl+F and makes the first search; later searches go on
 * from the current selection by key or button. Matches are checked by their offsets in the text.
 */
#include "ConsoleFixture.h"
#include "Eventually.h"
#include "FindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
// The end is exclusive. With nothing selected both numbers are the cursor's position, such as 42
// and 42 at the end of the editor's text.
std::pair<int, int> Selected(const QPlainTextEdit* memo) {
    const QTextCursor cursor = memo->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
}
} // namespace

class ConsoleFind : public Console {
protected:
    ConsoleFind() {
        Type("create table t(x)");
        TModalScript script;
        script.Then("Database connection", Answer("T")).Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
        // Lines at 0, 17 and 34.
        Type("select a from t;\nSELECT b from T;\nselect c");
    }
    // Ctrl+F from a control, then the text typed into the bar and Enter.
    void FindFrom(QWidget* focus, const QString& text) {
        // The fixture's dialogs took the activation, and both the shortcut and the focus check
        // need the active window.
        Activate();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(bar().isVisible());
        EXPECT_EQ(QApplication::focusWidget(), bar().FindText);
        KeyClicks(bar().FindText, text);
        QTest::keyClick(bar().FindText, Qt::Key_Return);
    }
    TFindBar& bar() { return *form->FindBar; }
};

TEST_F(ConsoleFind, TheBarIsSlovenianAndHiddenUntilCtrlF) {
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(bar().Caption->text(), "Najdi");
    EXPECT_EQ(bar().FindNext->text(), "Naprej");
    EXPECT_EQ(bar().FindPrevious->text(), "Nazaj");
    EXPECT_EQ(bar().MatchCase->text(), "Razlikuj velike in male črke");
    EXPECT_FALSE(bar().MatchCase->isChecked());
    // Moved away from 0 first, so that the check after the search shows that the search brought it
    // back.
    form->PC->setCurrentIndex(1);
    FindFrom(form->BitBtn1, "select");
    EXPECT_EQ(form->PC->currentIndex(), 0);
    // The cursor stood at 42, after the last line, so this match is found by going round to the
    // start.
    EXPECT_EQ(Selected(form->MSql), std::make_pair(0, 6));
    QTest::keyClick(bar().FindText, Qt::Key_Escape);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->MSql);
}

TEST_F(ConsoleFind, FindsForwardBackwardRoundTheEndsIgnoringCaseUnlessTold) {
    FindFrom(form->MSql, "select");
    // From the match at 0, F3 goes to 17, 34 and round to 0; Shift+F3 goes round to 34 and back to
    // 17. The sender alternates between editor and bar to show that both take the key.
    const struct {
        QWidget* where;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int start;
    } steps[] = {
        {form->MSql, Qt::Key_F3, Qt::NoModifier, 17},
        {bar().FindText, Qt::Key_F3, Qt::NoModifier, 34},
        {form->MSql, Qt::Key_F3, Qt::NoModifier, 0},
        {form->MSql, Qt::Key_F3, Qt::ShiftModifier, 34},
        {bar().FindText, Qt::Key_F3, Qt::ShiftModifier, 17},
    };
    for (const auto& step : steps) {
        QTest::keyClick(step.where, step.key, step.modifiers);
        EXPECT_EQ(Selected(form->MSql), std::make_pair(step.start, step.start + 6));
    }
    QTest::mouseClick(bar().FindPrevious, Qt::LeftButton);
    EXPECT_EQ(Selected(form->MSql), std::make_pair(0, 6));
    QTest::mouseClick(bar().MatchCase, Qt::LeftButton);
    EXPECT_TRUE(bar().MatchCase->isChecked());
    // With case respected the capital SELECT at 17 drops out, leaving 0 and 34 to take turns.
    for (int start : {34, 0, 34}) {
        QTest::mouseClick(bar().FindNext, Qt::LeftButton);
        EXPECT_EQ(Selected(form->MSql), std::make_pair(start, start + 6));
    }
    EXPECT_FALSE(bar().NotFound->isVisible());
}

TEST_F(ConsoleFind, ATextNotThereIsSaidSoAndMovesNothing) {
    FindFrom(form->MSql, "from T");
    // Case is still ignored here, so "from t" on the first line matches; the exact "from T" is on
    // the second, at 17 + 9 = 26.
    EXPECT_EQ(Selected(form->MSql), std::make_pair(9, 15));
    QTest::mouseClick(bar().MatchCase, Qt::LeftButton);
    QTest::keyClick(bar().FindText, Qt::Key_Return);
    EXPECT_EQ(Selected(form->MSql), std::make_pair(26, 32));
    bar().FindText->selectAll();
    KeyClicks(bar().FindText, "nowhere");
    QTest::keyClick(bar().FindText, Qt::Key_Return);
    EXPECT_TRUE(bar().NotFound->isVisible());
    EXPECT_EQ(bar().NotFound->text(), "Ni najdeno");
    EXPECT_EQ(Selected(form->MSql), std::make_pair(26, 32));
    // Editing the text hides the notice without a new search.
    KeyClicks(bar().FindText, "x");
    EXPECT_FALSE(bar().NotFound->isVisible());
}

TEST_F(ConsoleFind, FindsInTheMemoThatHadTheFocusLast) {
    // The history holds "create table t(x)", where "table" takes offsets 7 to 12.
    FindFrom(form->MStavki, "TABLE");
    EXPECT_EQ(Selected(form->MStavki), std::make_pair(7, 12));
    EXPECT_EQ(Selected(form->MSql), std::make_pair(42, 42)) << "the editor's cursor stays put";
    bar().FindText->selectAll();
    KeyClicks(bar().FindText, "from");
    // The focus change alone switches the memo to search; the bar keeps its text, and F3 goes
    // round from 42 to the "from" at 9.
    form->MSql->setFocus();
    QTest::keyClick(form->MSql, Qt::Key_F3);
    EXPECT_EQ(Selected(form->MSql), std::make_pair(9, 13));
    EXPECT_EQ(Selected(form->MStavki), std::make_pair(7, 12));
}
