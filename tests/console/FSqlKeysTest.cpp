/*
 * Drives the console by keyboard and checks that keys do what the buttons do: run or open the SQL,
 * write the log and the history, choose the page and place the focus. It also checks that the
 * editor's colours follow the engine of the alias and that the page keys work from different
 * controls. The fixture's helper gives a control the focus, presses the key and requires that the
 * scripted windows were answered. Tables of cases run in a fixed order on one database, so a later
 * case relies on what earlier ones left there.
 */
#include "ConsoleFixture.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "MemoLines.h"
#include "PageControl.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {
const QString kPrompt = "Database connection";
const QString kInfo = "Informacija";
const QString kError = "VEDRUN";

struct TKey {
    // With the modifiers defaulted, a plain key can be written as {Qt::Key_F9} in the case tables.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The formatted ranges of the editor's first line, as (start, length).
std::vector<std::pair<int, int>> FirstLineRanges(const QPlainTextEdit* memo) {
    // A syntax highlighter keeps its colours in the block's layout, not in the text's own
    // character formats, so they are read from there. Just the first block is looked at, so the
    // text under test has to fit on one line.
    std::vector<std::pair<int, int>> ranges;
    for (const QTextLayout::FormatRange& range : memo->document()->begin().layout()->formats())
        ranges.emplace_back(range.start, range.length);
    return ranges;
}
} // namespace

class ConsoleKeys : public Console {
protected:
    // There is no log file before the first logged command. Empty text stands for it, so the first
    // case can compare with "log before plus new entry" like the others.
    std::string Log() const {
        return std::filesystem::exists(home / "Temp/Modify.Sql") ? home.Read("Temp/Modify.Sql")
                                                                 : "";
    }
    // Presses a key on a control of the window while the script answers what it opens.
    void Press(QWidget* focus, TKey key, TModalScript& script) {
        // A dialog closed by the step before may have left the console inactive, so it is
        // activated before the control takes the focus.
        Activate();
        focus->setFocus();
        QTest::keyClick(focus, key.key, key.modifiers);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    }
};

TEST_F(ConsoleKeys, RunKeysPressTheButtonsFromAnywhereInTheWindow) {
    EXPECT_EQ(form->BitBtn2->toolTip(), "Start (F9)");
    EXPECT_EQ(form->BitBtn3->toolTip(), "Open (F5, Ctrl+Enter)");
    // The cases run in order on one table. The first inserts 1 and 2, so the second opens 2 rows;
    // the two filtered selects show 1 row each; the delete changes 1 row and leaves 1 for the last
    // open. Moving a case changes the expected counts. The keypad's Enter is a key of its own in
    // Qt, so it has its own case.
    const struct {
        QWidget* focus;
        TKey key;
        QString sql;
        bool start; // "Start", else "Open"
        int count;  // rows changed, or rows in the grid
    } cases[] = {
        {form->MSql, {Qt::Key_F9}, "create table t(x);\ninsert into t values (1), (2)", true, 2},
        {form->MStavki, {Qt::Key_F5}, "select x from t", false, 2},
        {form->MSql,
         {Qt::Key_Return, Qt::ControlModifier},
         "select x from t where x = 1",
         false,
         1},
        {form->MStavki,
         {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
         "select x from t where x = 2",
         false,
         1},
        {form->DBGrid1, {Qt::Key_F9}, "delete from t where x = 1", true, 1},
        {form->BitBtn1, {Qt::Key_F5}, "select x from t", false, 1},
    };
    // Lives across the whole loop beside the script of each case: the prompt comes with the first
    // command, and the connection then serves the rest.
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    for (const auto& c : cases) {
        const std::string logBefore = Log();
        const int pageBefore = form->PC->currentIndex();
        Type(c.sql);
        QString message;
        TModalScript script;
        if (c.start)
            script.Then(kInfo, ReadAndClose(message));
        Press(c.focus, c.key, script);
        const std::string sql = c.sql.toStdString();
        const std::vector<std::string> lines = LinesOf(SplitLines(sql));
        EXPECT_EQ(LinesOf(MemoLines(form->MSql)), lines) << "the editor took no line break";
        const std::vector<std::string> history = LinesOf(MemoLines(form->MStavki));
        // Compared from the last line backwards, so the older entries above do not matter. After
        // the first case, for example, the last two history lines must be its create and its
        // insert.
        EXPECT_TRUE(std::equal(lines.rbegin(), lines.rend(), history.rbegin())) << sql;
        if (c.start) {
            EXPECT_EQ(message, "Število spremenjenih vrstic: " + QString::number(c.count)) << sql;
            EXPECT_EQ(form->PC->currentIndex(), 0);
            // A batch is logged whole, with its line breaks turned into CR LF, then a line "Go"
            // and an empty line. An "Open" adds nothing, as the other branch checks.
            EXPECT_EQ(Log(), logBefore + QString(c.sql).replace("\n", "\r\n").toStdString() +
                                 "\r\nGo\r\n\r\n");
        } else {
            EXPECT_EQ(form->PC->currentIndex(), 1) << sql << " from page " << pageBefore;
            EXPECT_EVENTUALLY(form->DBGrid1->Model()->rowCount() == c.count);
            EXPECT_EQ(Log(), logBefore) << sql;
        }
    }
    EXPECT_TRUE(connect.Done()) << connect.Trouble().toStdString();
    // The delete by F9 from the grid took 1 away, so 2 is the single value left.
    EXPECT_EQ(Scalar("select group_concat(x) from t"), "2");
}

TEST_F(ConsoleKeys, AFailingCommandByKeyFollowsTheButtonsRules) {
    TModalScript first;
    first.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Type("create table t(x)");
    Press(form->MSql, {Qt::Key_F9}, first);
    // The three cases fail at different points. The insert into a missing table is logged although
    // it fails, for "Start" logs the text before running it. The insert by Ctrl+Enter is an
    // "Open": it is carried out, but gives no rows to show and leaves no log entry. The last one
    // lacks a parameter value.
    const struct {
        TKey key;
        QString sql;
        QString error;
        std::string logged;
    } cases[] = {
        {{Qt::Key_F9},
         "insert into nowhere values (1)",
         "no such table: nowhere.",
         "insert into nowhere values (1)\r\nGo\r\n\r\n"},
        {{Qt::Key_Return, Qt::ControlModifier},
         "insert into t values (5)",
         "The statement was carried out, but it returns no result set.",
         ""},
        {{Qt::Key_F5}, "select :x", "No value for parameter 'x'", ""},
    };
    for (const auto& c : cases) {
        const std::string logBefore = Log();
        const TStrings history = MemoLines(form->MStavki);
        Type(c.sql);
        QString error;
        TModalScript script;
        script.Then(kError, ReadAndClose(error));
        Press(form->MSql, c.key, script);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Log(), logBefore + c.logged) << c.sql.toStdString();
        // A command that ends in an error is not added to the history, and the page stays the one
        // with the editor.
        EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), LinesOf(history));
        EXPECT_EQ(form->PC->currentIndex(), 0);
    }
}

// After a command clicked with the mouse the focus is where the next keys are meant for: the
// editor after "Start" (so two Enters no longer press "&Zapri"), the grid after "Open".
TEST_F(ConsoleKeys, AfterACommandTheFocusIsInTheEditorOrOnItsResult) {
    Type("create table t(x); insert into t values (1)");
    TModalScript first;
    // The prompt is scripted for this first command alone; the later ones find the connection
    // open.
    first.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Click(form->BitBtn2, first);
    EXPECT_EQ(form->focusWidget(), form->MSql);
    QString error;
    TModalScript failing;
    Type("insert into nowhere values (1)");
    failing.Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, failing);
    EXPECT_EQ(error, "no such table: nowhere.");
    EXPECT_EQ(form->focusWidget(), form->MSql);
    Type("select x from t");
    TModalScript none;
    Click(form->BitBtn3, none);
    EXPECT_EQ(form->focusWidget(), form->DBGrid1);
}

TEST_F(ConsoleKeys, TheEditorColoursByTheEngineOfTheCurrentAlias) {
    home.Write(".config/vedrun/aliases.ini",
               "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n"
               "[P]\nDRIVER=POSTGRES\nCONNECT=host=127.0.0.1 port=1\n");
    // SQLite takes no backslash escapes: 'it\' is a string, s a name, ' opens another string.
    const std::vector<std::pair<int, int>> sqlite = {{0, 6}, {8, 5}, {14, 1}};
    // The text is select E'it\'s', 15 characters. In Postgres E opens an escape string in which \'
    // is a quote inside it, so positions 7 to 14 are one range. SQLite leaves E at 7 and s at 13
    // plain, with 8 to 12 as one string and the quote at 14 starting another.
    const std::vector<std::pair<int, int>> postgres = {{0, 6}, {7, 8}};
    Type("select E'it\\'s'");
    EXPECT_EVENTUALLY(FirstLineRanges(form->MSql) == sqlite);

    QString error;
    TModalScript cancelled;
    // The login is dismissed, so the connection fails, but P is the current alias by then. The
    // text is not edited in between: the new ranges come from the change of alias alone.
    cancelled.Then(kPrompt, Answer("P"))
        .Then("Database Login", [](QWidget* login) { PressKey(login, Qt::Key_Escape); })
        .Then(kError, ReadAndClose(error));
    Press(form->MSql, {Qt::Key_F9}, cancelled);
    EXPECT_EQ(error, "Cannot connect to database 'DBVEDRUN'");
    EXPECT_EVENTUALLY(FirstLineRanges(form->MSql) == postgres);

    TModalScript connected;
    connected.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    // The failed login left no connection, so the prompt comes again. The text is replaced by a
    // statement SQLite can run, and the sample is typed anew afterwards.
    Type("create table t(x)");
    Press(form->MSql, {Qt::Key_F9}, connected);
    Type("select E'it\\'s'");
    EXPECT_EVENTUALLY(FirstLineRanges(form->MSql) == sqlite);
}

// As Qt's tab widgets, wherever the focus is; X11 sends Shift+Tab as Backtab.
TEST_F(ConsoleKeys, PageKeysSwitchPagesFromEveryControl) {
    ShowControl(form->MStavki); // as after a run
    // The three pages form a ring: forward from 2 leads to 0, back from 0 leads to 2. The focus
    // goes to one fixed control of the new page, so a return to page 0 ends in MSql.
    const struct {
        QWidget* focus;
        int page; // the page the focus is on, or the one in front for a button
        TKey key;
        int to;
        QWidget* focused;
    } cases[] = {
        {form->MSql, 0, {Qt::Key_Tab, Qt::ControlModifier}, 1, form->DBGrid1},
        {form->DBGrid1, 1, {Qt::Key_Tab, Qt::ControlModifier}, 2, form->MSporocila},
        {form->MSporocila, 2, {Qt::Key_Tab, Qt::ControlModifier}, 0, form->MSql},
        {form->MStavki, 0, {Qt::Key_PageDown, Qt::ControlModifier}, 1, form->DBGrid1},
        {form->DBGrid1, 1, {Qt::Key_PageUp, Qt::ControlModifier}, 0, form->MSql},
        {form->MSql,
         0,
         {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
         2,
         form->MSporocila},
        {form->DBGrid1, 1, {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, 0, form->MSql},
        {form->DBGrid1, 1, {Qt::Key_PageDown, Qt::ControlModifier}, 2, form->MSporocila},
        {form->BitBtn1, 0, {Qt::Key_PageUp, Qt::ControlModifier}, 2, form->MSporocila},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus->objectName().toStdString() + " " + std::to_string(c.key.key));
        // The page comes to the front first, because Qt gives the focus only to a visible control.
        form->PC->setCurrentIndex(c.page);
        TModalScript none;
        Press(c.focus, c.key, none);
        EXPECT_EQ(form->PC->currentIndex(), c.to);
        // This asks for the application's real keyboard focus, which is stricter than the form's
        // own record of its focus control.
        EXPECT_EQ(QApplication::focusWidget(), c.focused)
            << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_TRUE(MemoIsEmpty(form->MSql)) << "the editor took the key";
    }
}
