#include "ConsoleFixture.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "DatabaseError.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "MemoLines.h"
#include "ResultSummary.h"
#include "WindowWatch.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {
const QString kRunning = "Izvajanje";
const QString kError = "VEDRUN";
const QString kNeverEnds =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";

class LongCall : public Console {
protected:
    // A field because the timer's callback that fills it captures nothing but this.
    QString typedDuringCall;
    // Connects to T and runs the text with "Start". Filling a table can take long on a loaded
    // machine under a sanitizer: the running window then comes and goes by itself.
    void Prepare(const QString& sql) {
        Type(sql);
        TModalScript script(120000);
        // The prompt is queued just when it will come. A step that is never used would leave the
        // script not done and fail the test.
        if (!module->DB.Connected())
            script.Then("Database connection", Answer("T"));
        script.Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
    }
};

// Ctrl+A, Ctrl+C on the grid while the script answers the windows the copy opens.
void CopyAll(QWidget* grid, TModalScript& script) {
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
}

using TAnswer = std::function<void(QWidget*)>;
const struct {
    const char* how;
    TAnswer press;
} kCancels[] = {
    {"Esc", [](QWidget* window) { PressKey(window, Qt::Key_Escape); }},
    {"the button", [](QWidget* window) { ClickButton(window, "Cancel"); }},
};
} // namespace

TEST_F(LongCall, AStatementThatNeverEndsIsCancelledAndTheConnectionGoesOn) {
    Prepare("create table k(x); insert into k values (1)");
    for (QWidget* button : {form->BitBtn2, form->BitBtn3}) {
        for (const auto& cancel : kCancels) {
            SCOPED_TRACE(cancel.how);
            const auto history = LinesOf(MemoLines(form->MStavki));
            const std::string logBefore = home.Read("Temp/Modify.Sql");
            form->PC->setCurrentIndex(1);
            Type(kNeverEnds);
            QString shown;
            QString error;
            TModalScript script;
            script.Then(kRunning, NotePaintsAndCancel(shown, cancel.press))
                .Then(kError, ReadAndClose(error));
            Click(button, script);
            EXPECT_EQ(shown, "Izvajam stavek");
            EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
            EXPECT_TRUE(error.contains("committed")) << error.toStdString();
            EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
            EXPECT_EQ(form->PC->currentIndex(), 1);
            const std::string logged =
                button == form->BitBtn2 ? kNeverEnds.toStdString() + "\r\nGo\r\n\r\n" : "";
            EXPECT_EQ(home.Read("Temp/Modify.Sql"), logBefore + logged);
            EXPECT_EQ(OpenValue("select x from k"), "1");
        }
    }
}

TEST_F(LongCall, AScriptShowsWhichStatementRunsAndKeepsWhatRanBeforeTheCancel) {
    Prepare("create table k(x)");
    // The third of four statements never ends, so the cancel falls between inserts that ran and
    // one that must not.
    Type("insert into k values (1);\ninsert into k values (2);\n" + kNeverEnds +
         ";\ninsert into k values (4)");
    QString shown;
    QString error;
    TModalScript script;
    script
        .Then(kRunning,
              [&](QWidget* window) {
                  shown = window->findChild<QLabel*>("Activity")->text();
                  ClickButton(window, "Cancel");
              })
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(shown, "Izvajam stavek 3 od 4");
    EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
    // Read over a second connection, so 1 and 2 must already be committed. The missing 4 shows
    // that the script stopped at the cancel.
    EXPECT_EQ(Scalar("select group_concat(x) from k"), "1,2");
}

// Typing goes on while "Start" runs, before the running window takes the keys: the editor gets
// them, and what an input method composes, once the call has ended, in order; F9 among them
// starts nothing.
TEST_F(LongCall, KeysTypedWhileAStatementRunsReachTheEditorAfterItAndStartNothing) {
    Prepare("create table k(x)");
    Type(kNeverEnds);
    const std::string logBefore = home.Read("Temp/Modify.Sql");
    // The timer is set before the click because the click does not return until the call has
    // ended; the callback runs inside it. With the form as its context, the timer is dropped if
    // the form goes first.
    QTimer::singleShot(50, form.get(), [this] {
        QTest::keyClicks(form->MSql, " -- ab");
        QTest::keyClick(form->MSql, Qt::Key_F9);
        QInputMethodEvent composed; // what a compose key gives
        // Committed text arrives without a key event and so takes another way into the editor than
        // the keys around it. It must still land between "ab" and "c".
        composed.setCommitString("č");
        QApplication::sendEvent(form->MSql, &composed);
        QTest::keyClicks(form->MSql, "c");
        // Noted while the call still runs, to show that none of the typing has reached the editor
        // yet.
        typedDuringCall = form->MSql->toPlainText();
    });
    QString error;
    TModalScript script;
    script.Then(kRunning, [](QWidget* window) { ClickButton(window, "Cancel"); })
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
    EXPECT_EQ(typedDuringCall, kNeverEnds);
    EXPECT_EVENTUALLY(form->MSql->toPlainText() == kNeverEnds + " -- abčc");
    // One entry for one run: the F9 pressed meanwhile started nothing, even after the call.
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              logBefore + kNeverEnds.toStdString() + "\r\nGo\r\n\r\n");
}

// The running window takes no focus: keys typed on while it shows (Space and Enter among them)
// wait for the editor, and only Esc cancels, wherever it is pressed.
TEST_F(LongCall, TypingOnWhileTheRunningWindowShowsNeverCancelsOnlyEscDoes) {
    Prepare("create table k(x)");
    Type(kNeverEnds);
    QWidget* focused = nullptr;
    QString activity;
    QString error;
    TModalScript script;
    script
        .Then(kRunning,
              [&](QWidget* window) {
                  focused = form->focusWidget();
                  QTest::keyClicks(focused, " x");
                  QTest::keyClick(focused, Qt::Key_Return);
                  QTest::keyClick(focused, Qt::Key_Space);
                  activity = window->findChild<QLabel*>("Activity")->text();
                  QTest::keyClick(focused, Qt::Key_Escape);
              })
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(focused, form->MSql);
    EXPECT_EQ(activity, "Izvajam stavek");
    EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
    EXPECT_EVENTUALLY(form->MSql->toPlainText() == kNeverEnds + " x\n ");
    EXPECT_EQ(form->focusWidget(), form->MSql);
}

TEST_F(LongCall, AFastStatementShowsNoRunningWindow) {
    // Made before Prepare, so it counts Prepare's windows too. The single message comes from that
    // "Start", as the open shows none.
    const TWindowWatch watch;
    Prepare("create table k(x); insert into k values (7)");
    EXPECT_EQ(OpenValue("select x from k"), "7");
    EXPECT_EQ(watch.Shown(kRunning), 0);
    EXPECT_EQ(watch.Shown("Informacija"), 1);
}

TEST_F(LongCall, ClosingTheWindowWhileAStatementRunsCancelsItThenCloses) {
    Prepare("create table k(x)");
    Type("insert into k values (1);\n" + kNeverEnds);
    QString error;
    TModalScript script;
    // The close request arrives inside the running call. The error must still be shown and
    // answered before the window goes, which is why its hiding is waited for afterwards.
    script.Then(kRunning, [&](QWidget*) { form->close(); }).Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
    EXPECT_EVENTUALLY(!form->isVisible());
    // The script is logged whole, including the statement that was cancelled, though just its
    // first insert took effect.
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              "create table k(x)\r\nGo\r\n\r\ninsert into k values (1);\r\n" +
                  kNeverEnds.toStdString() + "\r\nGo\r\n\r\n");
    EXPECT_EQ(Scalar("select group_concat(x) from k"), "1");
}

// The engine fails on the row where a = 2 (the first block, so the open fails) or a = 300 (a
// later one, read in the background).
TEST_F(LongCall, AFailingRowFailsTheOpenInTheFirstBlockAndStopsTheReadingLater) {
    Prepare("create table t(a);\nwith recursive n(i) as (select 1 union all select i + 1 from n "
            "where i < 1000) insert into t select i from n");
    const auto history = LinesOf(MemoLines(form->MStavki));
    const QString failing =
        "SELECT CASE WHEN a = %1 THEN abs(-9223372036854775808) ELSE a END FROM t";
    const TWindowWatch watch;
    QString error;
    TModalScript first;
    first.Then(kError, ReadAndClose(error));
    Type(failing.arg(2));
    Click(form->BitBtn3, first);
    EXPECT_EQ(error, "integer overflow.");
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
    EXPECT_EQ(form->PC->currentIndex(), 0);
    EXPECT_FALSE(form->Iq.Active());
    EXPECT_EQ(form->DBGrid1->Model()->rowCount(), 0);

    TModalScript later;
    later.Then(kError, ReadAndClose(error));
    Type(failing.arg(300));
    error.clear();
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(form->PC->currentIndex(), 1);
    EXPECT_EVENTUALLY(later.Done());
    EXPECT_EQ(error, "integer overflow.");
    TDataSetModel* model = form->DBGrid1->Model();
    EXPECT_EQ(model->rowCount(), 299);
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(model->index(298, 0).data().toString(), "299");
    // The box that told it is gone: the line under the grid keeps saying the result is cut.
    EXPECT_EQ(form->LRezultat->text(), "299 vrstic, nepopolno: branje je prekinila napaka");
    EXPECT_EQ(form->LRezultat->toolTip(), "integer overflow");
    EXPECT_EQ(OpenValue("select 5"), "5");
    EXPECT_EQ(form->LRezultat->text().indexOf("nepopolno"), -1);
    EXPECT_EQ(watch.Shown(kError), 2);
}

// Rows 1 to 300 come at once; the next one never does. The rows read before the cancel stay.
TEST_F(LongCall, AResultWhoseRestNeverComesIsCancelledFromACopyAndGivenUpByTheNextOpen) {
    const QString restNeverComes = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM "
                                   "c) SELECT x FROM c WHERE x <= 300 OR x < 0";
    Prepare("create table k(x); insert into k values (1)");
    QApplication::clipboard()->setText("before");
    TDataSetModel* model = form->DBGrid1->Model();
    Type(restNeverComes);
    TModalScript opened;
    Click(form->BitBtn3, opened);
    // The grid asks for the rows after its last, as a view scrolled to its end does: that starts
    // the reading at once, which then waits for row 301, and no row of its piece comes.
    model->fetchMore({});
    EXPECT_EQ(model->rowCount(), TQuery::RowsReadOnOpen);
    QString shown;
    QString error;
    TModalScript copy;
    copy.Then(kRunning, NoteAndCancel(shown)).Then(kError, ReadAndClose(error));
    CopyAll(form->DBGrid1, copy);
    EXPECT_EQ(shown, "Berem vrstice rezultata");
    EXPECT_TRUE(error.contains("nothing was copied")) << error.toStdString();
    EXPECT_TRUE(error.contains("interrupted")) << error.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(model->rowCount(), 300);

    Type(restNeverComes);
    TModalScript again;
    Click(form->BitBtn3, again);
    model->fetchMore({}); // the reading starts, and waits for row 301
    const TWindowWatch watch;
    EXPECT_EQ(OpenValue("select x from k"), "1");
    EXPECT_EQ(watch.Shown(kRunning), 0);
}

namespace {
// Writes to the alias's file on a connection of its own; the engine's error when it cannot.
std::string WriteElsewhere(const std::string& alias) {
    // Uses a database name of its own to get a separate connection. An unfinished read on the
    // console's connection can hold a shared lock that keeps SQLite from committing this insert.
    TDatabase db;
    db.SetAliasName(alias);
    db.SetDatabaseName("ELSEWHERE");
    TQuery query;
    query.SetDatabaseName("ELSEWHERE");
    query.SQL.Add("insert into t values (0)");
    try {
        query.ExecSQL();
    } catch (const EDatabaseError& error) {
        return error.Message();
    }
    return "written";
}

constexpr int kMillion = 1000000;
} // namespace

TEST_F(LongCall, AResultReadThroughHoldsNoLock) {
    Prepare(QString("create table t(a);\nwith recursive n(i) as (select 1 union all select i + 1 "
                    "from n where i < %1) insert into t select i from n")
                .arg(kMillion));
    Type("select a from t");
    TModalScript script;
    Click(form->BitBtn3, script);
    TDataSetModel* model = form->DBGrid1->Model();
    EXPECT_LT(model->rowCount(), kMillion); // the open shows its first rows at once
    EXPECT_WITHIN(60000, model->rowCount() == kMillion);
    EXPECT_EQ(WriteElsewhere("T"), "written");
    EXPECT_EQ(model->index(kMillion - 1, 0).data().toString(), QString::number(kMillion));
    EXPECT_FALSE(form->DBGrid1->findChild<QLabel*>("Notice")->isVisible());
}

TEST_F(LongCall, AResultPastTheMemoryCeilingStopsAndSaysHowManyRowsItShows) {
    // Replaced before Prepare connects, so that the alias is opened with a ceiling of one
    // megabyte.
    home.Write(".config/vedrun/aliases.ini",
               "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\nRESULT MEMORY MB=1\n");
    Prepare("create table t(a);\nwith recursive n(i) as (select 1 union all select i + 1 from n "
            "where i < 100000) insert into t select i from n");
    Type("select a, printf('%0100d', a) as wide from t"); // about 10 MB of values
    TModalScript script;
    Click(form->BitBtn3, script);
    TDataSetModel* model = form->DBGrid1->Model();
    auto* notice = form->DBGrid1->findChild<QLabel*>("Notice");
    EXPECT_EVENTUALLY(notice->isVisible());
    // Read once the notice is visible, so the count is the final one and can be looked for in the
    // notice's text.
    const int shown = model->rowCount();
    EXPECT_GT(shown, 0);
    // That is 12500 rows. At 100 characters each, the wide column alone would take 1.25 MB by
    // then, so the reading must have stopped earlier.
    EXPECT_LT(shown, 100000 / 8); // a tenth of it would take the megabyte
    EXPECT_TRUE(notice->text().contains(QString::number(shown))) << notice->text().toStdString();
    EXPECT_FALSE(model->canFetchMore({}));
    // A result cut off at the ceiling must release the file just as one read to its end does.
    EXPECT_EQ(WriteElsewhere("T"), "written");

    // What takes the whole result out of the grid refuses a part of it.
    QApplication::clipboard()->setText("before");
    QString error;
    TModalScript copy;
    copy.Then(kError, ReadAndClose(error));
    CopyAll(form->DBGrid1, copy);
    EXPECT_TRUE(error.contains("nothing was copied")) << error.toStdString();
    EXPECT_TRUE(error.contains("RESULT MEMORY MB")) << error.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}
