/*
 * Drives the console form from outside: SQL is typed into the editor, BitBtn2 or BitBtn3 is
 * clicked, and a TModalScript filled beforehand answers the windows that come up. The outcome is
 * then read from the message shown, the log Temp/Modify.Sql, the history MStavki, the page of PC,
 * the grid's model and the database. BitBtn2 logs, runs and reports changed rows on page 0;
 * BitBtn3 shows a result in the grid on page 1 and writes no log. The connection prompt belongs to
 * a test's first run, so later runs on the connected alias script no answer for it.
 */
#include "ClickLabel.h"
#include "ConsoleFixture.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "MemoLines.h"
#include "Splitter.h"
#include "TinyFileSystem.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

namespace {
const QString kPrompt = "Database connection";
const QString kInfo = "Informacija";
const QString kError = "VEDRUN";
} // namespace

TEST_F(Console, StartLogsRunsAndReportsTheChangedRows) {
    Type("create table t(x);\ninsert into t values (1), (2)");
    QString message;
    TModalScript script;
    script.Then(kPrompt, Answer("T")).Then(kInfo, ReadAndClose(message));
    // Starts on the other page, so that index 0 at the end shows that the run switched it.
    form->PC->setCurrentIndex(1);
    Click(form->BitBtn2, script);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 2");
    // The typed LF reaches the log as CR LF, and the last line, typed without a break, gets one
    // before Go.
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              "create table t(x);\r\ninsert into t values (1), (2)\r\nGo\r\n\r\n");
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)),
              (std::vector<std::string>{"create table t(x);", "insert into t values (1), (2)"}));
    EXPECT_TRUE(form->MStavki->isVisible());
    EXPECT_TRUE(form->Splt->isVisible());
    EXPECT_EQ(form->PC->currentIndex(), 0);
    EXPECT_EQ(Scalar("select count(*) from t"), "2");
}

// Blocks are parted by one empty line, with none before the first. The break that ends the third
// statement adds no line of its own.
TEST_F(Console, HistoryGrowsByOneBlockPerSuccessfulRun) {
    const struct {
        QString sql;
        QString count;
    } runs[] = {{"create table t(x)", "0"},
                {"insert into t values (1)", "1"},
                {"update t set x = 2\n", "1"}};
    QString message;
    // Stays alive beside the scripts of the single runs, because the prompt comes up inside the
    // first run; whether it was answered is checked after the loop.
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    for (const auto& run : runs) {
        Type(run.sql);
        TModalScript script;
        script.Then(kInfo, ReadAndClose(message));
        Click(form->BitBtn2, script);
        EXPECT_EQ(message, "Število spremenjenih vrstic: " + run.count);
    }
    EXPECT_TRUE(connect.Done()) << connect.Trouble().toStdString();
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)),
              (std::vector<std::string>{"create table t(x)", "", "insert into t values (1)", "",
                                        "update t set x = 2"}));
}

namespace {
// Whether a line of the history lies wholly in its view. Lines end at paragraph ends and at line
// separators alike; the document counts either as one character.
bool LineInView(QPlainTextEdit* memo, int line) {
    // The raw text keeps both kinds of separator as they are, so an index into it is also a cursor
    // position in the document.
    const QString text = memo->document()->toRawText();
    int position = 0;
    for (int seen = 0; seen < line && position < text.size(); ++position)
        if (text[position] == QChar::ParagraphSeparator || text[position] == QChar::LineSeparator)
            ++seen;
    QTextCursor cursor(memo->document());
    cursor.setPosition(position);
    // The cursor's rectangle has to fit whole, so a line cut by the view's upper or lower edge
    // counts as out of view. How far the line reaches to the right is not looked at.
    return memo->viewport()->rect().contains(memo->cursorRect(cursor));
}
} // namespace

TEST_F(Console, TheHistoryScrollsToTheBlockJustAdded) {
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    for (int run = 1; run <= 6; ++run) {
        Type(QString("select %1\nunion all\nselect %1").arg(run));
        TModalScript script;
        Click(form->BitBtn3, script);
        // Each block is three lines and an empty one between blocks: 4 lines a run.
        const int first = (run - 1) * 4;
        EXPECT_EVENTUALLY(LineInView(form->MStavki, first) && LineInView(form->MStavki, first + 2))
            << "run " << run;
    }
    EXPECT_TRUE(connect.Done()) << connect.Trouble().toStdString();
    // Without this, a view tall enough for all six blocks would pass with no scrolling at all.
    EXPECT_FALSE(LineInView(form->MStavki, 0)) << "the history is longer than its view";
}

TEST_F(Console, OpenShowsTheResultOnTheSecondPage) {
    Type("create table t(x, y);\ninsert into t values (1, 'a'), (2, null);\nselect x, y from t");
    TModalScript script;
    script.Then(kPrompt, Answer("T"));
    Click(form->BitBtn3, script);
    EXPECT_EQ(form->PC->currentIndex(), 1);
    EXPECT_EQ(form->LBaza->text(), "T") << "a file's alias, with no server";
    TDataSetModel* model = form->DBGrid1->Model();
    EXPECT_EVENTUALLY(model->rowCount() == 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "y");
    EXPECT_EQ(model->index(0, 1).data().toString(), "a");
    EXPECT_EQ(model->index(1, 1).data().toString(), "(NULL)");
    // The text created and filled a table too, yet opening it left no log behind.
    EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql"));
    EXPECT_EQ(MemoLines(form->MStavki).Count(), 3);

    Type("update t set x = 0");
    QString message;
    TModalScript start;
    start.Then(kInfo, ReadAndClose(message));
    Click(form->BitBtn2, start);
    EXPECT_EQ(form->PC->currentIndex(), 0);
    // The model taken before is still the grid's own; the run of the update emptied it.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 2");
}

TEST_F(Console, FailuresLeaveHistoryPageAndMessageAlone) {
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    Type("create table t(x)");
    TModalScript first;
    first.Then(kInfo, Answer(""));
    Click(form->BitBtn2, first);
    const auto history = LinesOf(MemoLines(form->MStavki));
    // What reaches the log tells how far a run came. An empty text and a parameter without a value
    // stop before logging; the missing table is found by the engine after the batch was logged.
    // The BitBtn3 cases log nothing, whatever their outcome.
    const struct {
        QString sql;
        QWidget* button;
        QString error;
        std::string logged;
    } cases[] = {
        {"", form->BitBtn2, "Iq: No SQL statement available.", ""},
        {"", form->BitBtn3, "Iq: No SQL statement available.", ""},
        {"insert into nowhere values (1)", form->BitBtn2, "no such table: nowhere.",
         "insert into nowhere values (1)\r\nGo\r\n\r\n"},
        {"insert into t values (:x)", form->BitBtn2, "No value for parameter 'x'", ""},
        {"select * from nowhere", form->BitBtn3, "no such table: nowhere.", ""},
        {"insert into t values (5)", form->BitBtn3,
         "The statement was carried out, but it returns no result set.", ""},
    };
    for (const auto& c : cases) {
        // Read anew for each case, since the failed insert makes the log longer.
        const std::string logBefore = home.Read("Temp/Modify.Sql");
        form->PC->setCurrentIndex(1);
        Type(c.sql);
        QString error;
        TModalScript script;
        script.Then(kError, ReadAndClose(error));
        Click(c.button, script);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(home.Read("Temp/Modify.Sql"), logBefore + c.logged) << c.sql.toStdString();
        EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
        EXPECT_EQ(form->PC->currentIndex(), 1);
    }
    // The last case reported an error although its insert was carried out, so its 5 is in the
    // table; the insert with the parameter added nothing.
    EXPECT_EQ(Scalar("select group_concat(x) from t"), "5");
}

// At the engine's place where it named one, else at the start of the failed statement's line.
TEST_F(Console, AFailureMovesTheEditorsCursorToItsPlaceInTheText) {
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    const struct {
        QString sql;
        QWidget* button;
        int line;
        int column;
    } cases[] = {
        {"create table c(x);\nGO\n\nselect 'čšž', nosuch from c", form->BitBtn3, 4, 14},
        {"insert into c values (1);\n\n  insert into nowhere values (2);", form->BitBtn2, 3, 0},
        // Where the sqlite3 shell puts its caret.
        {"select 1;\nselect 2 ;;\n select 3 frm x;", form->BitBtn2, 3, 14},
    };
    for (const auto& c : cases) {
        Type(c.sql);
        // Typing leaves the cursor in the text, so it is sent to the start to make the move to the
        // failure visible.
        form->MSql->moveCursor(QTextCursor::Start);
        QString error;
        TModalScript script;
        script.Then(kError, ReadAndClose(error));
        Click(c.button, script);
        EXPECT_FALSE(error.isEmpty()) << c.sql.toStdString();
        EXPECT_EQ(form->MSql->textCursor().blockNumber() + 1, c.line) << c.sql.toStdString();
        EXPECT_EQ(form->MSql->textCursor().positionInBlock(), c.column) << c.sql.toStdString();
    }
}

TEST_F(Console, CancellingThePromptRunsOnTheCurrentAlias) {
    Type("create table k(x)");
    TModalScript script;
    // Escape abandons the prompt but not the command, which goes on with the alias already set and
    // creates that alias's file.
    script.Then(kPrompt, [](QWidget* prompt) { PressKey(prompt, Qt::Key_Escape); })
        .Then(kInfo, Answer(""));
    Click(form->BitBtn2, script);
    EXPECT_EQ(module->DB.AliasName(), "KELMA");
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/vedrun/KELMA.sqlite"));
}

TEST_F(Console, AnUnknownAliasFailsAndTheNextCommandAsksAgain) {
    Type("create table t(x)");
    QString error;
    TModalScript script;
    script.Then(kPrompt, Answer("nowhere")).Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_TRUE(error.startsWith("Alias 'nowhere' is not defined in")) << error.toStdString();
    // The history stays hidden until a run succeeds.
    EXPECT_FALSE(form->MStavki->isVisible());
    TModalScript again;
    again.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Click(form->BitBtn2, again);
    EXPECT_TRUE(form->MStavki->isVisible());
}

TEST_F(Console, AFullLogDiskStopsStartAndKeepsTheHistory) {
    Type("create table t(x)");
    // This run comes while the disk has room: it answers the prompt and creates the table that the
    // last check counts.
    TModalScript first;
    first.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Click(form->BitBtn2, first);
    std::filesystem::remove_all(home / "Temp");
    const TTinyFileSystem tiny(home / "Temp");
    if (!tiny.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The filler takes up space beforehand, so that the statement of over 6000 characters no
    // longer fits in the log.
    home.Write("Temp/filler", std::string(6000, 'x'));
    Type("insert into t values ('" + QString(6000, 'y') + "')");
    QString error;
    TModalScript script;
    script.Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(error.toStdString(),
              "Cannot append to file " + (home / "Temp/Modify.Sql").string() + ": Disk full.");
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), (std::vector<std::string>{"create table t(x)"}));
    // The log is written before the statement runs, so a failed append leaves the table empty.
    EXPECT_EQ(Scalar("select count(*) from t"), "0");
}

TEST_F(Console, AHistoryOfAHundredThousandLinesTakesTheNextBlock) {
    std::vector<std::string> lines(100000, "select 1");
    // Filled directly, in place of a hundred thousand runs.
    SetMemoLines(form->MStavki, TStrings(lines));
    Type("create table t(x)");
    TModalScript script;
    script.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Click(form->BitBtn2, script);
    const TStrings history = MemoLines(form->MStavki);
    // The old lines, one empty line and the new one. It asserts, because the indexes below would
    // be out of range in a shorter history.
    ASSERT_EQ(history.Count(), 100002);
    EXPECT_EQ(history[99999], "select 1");
    EXPECT_EQ(history[100000], "");
    EXPECT_EQ(history[100001], "create table t(x)");
}

TEST_F(Console, AFailureInTheFirstBlockFailsOpenAndOneLaterStopsTheGrid) {
    // Row 2 overflows in the first block; row 600 in the third.
    const QString overflowAt = "with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < 1000) select case when i = %1 then "
                               "abs(-9223372036854775808) else i end as v from n";
    // The smallest 64-bit integer has no positive counterpart, so abs fails on the row whose
    // number is put in here, and the rows before it come out normally.
    Type(overflowAt.arg(2));
    QString error;
    TModalScript script;
    script.Then(kPrompt, Answer("T")).Then(kError, ReadAndClose(error));
    Click(form->BitBtn3, script);
    EXPECT_EQ(error, "integer overflow.");
    EXPECT_FALSE(form->Iq.Active());
    EXPECT_EQ(form->DBGrid1->Model()->rowCount(), 0);
    EXPECT_FALSE(form->MStavki->isVisible());
    EXPECT_EQ(form->PC->currentIndex(), 0);

    Type(overflowAt.arg(600));
    TModalScript open;
    // The script is empty: row 600 lies beyond what opening fetches, so no error box is due yet.
    Click(form->BitBtn3, open);
    EXPECT_EQ(form->PC->currentIndex(), 1);
    TModalScript scrolling;
    QString later;
    scrolling.Then(kError, ReadAndClose(later));
    TDataSetModel* model = form->DBGrid1->Model();
    // The comma expression scrolls again at each try, since rows that arrive move the bottom
    // further down, until the fetch that meets row 600 brings up the error box.
    EXPECT_EVENTUALLY((form->DBGrid1->scrollToBottom(), scrolling.Done()));
    EXPECT_EQ(later, "integer overflow.");
    // Rows fetched before the failure stay, including those of the block that failed.
    EXPECT_EQ(model->rowCount(), 599);
    // The grid must not ask for more, or further scrolling would meet the same failure again.
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(model->index(598, 0).data().toString(), "599");
}
