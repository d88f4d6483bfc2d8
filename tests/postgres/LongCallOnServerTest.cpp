/*
 * Drives the console form through calls that run long, fail or never get an answer, and checks
 * both what the user sees and what the server does. A TModalScript lists the windows to expect, in
 * order, with what to do in each, so a handler can look at the server or cancel while the call is
 * still running. Prepare logs in first, so that later clicks meet only the windows their own
 * statement brings; the test of the silent server skips it, since it needs the login windows
 * itself. TOutside watches through a separate session, which stays free while the form's is busy.
 */
#include "ClickLabel.h"
#include "ConsoleFixture.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "MemoLines.h"
#include "PgTestCluster.h"
#include "SilentListener.h"
#include "WindowWatch.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>

#include <libpq-fe.h>
#include <memory>

namespace {
// The titles by which the scripts recognise the window of a running call and the error message.
const QString kRunning = "Izvajanje";
const QString kError = "VEDRUN";

// A connection of the test's own, straight through libpq, to look at the server from outside.
class TOutside {
public:
    TOutside()
        : conn_(PQconnectdb(
              (Cluster().ConnectString("vedrun") + " user=drovik password=" + DrovikPassword())
                  .c_str())) {}
    ~TOutside() { PQfinish(conn_); }
    // A copy would finish the same connection a second time.
    TOutside(const TOutside&) = delete;
    TOutside& operator=(const TOutside&) = delete;

    // The first value of the result, or the server's error.
    std::string Value(const std::string& sql) {
        // A query must give at least one row, since the first value is read without asking. The
        // value is copied into the string before PQclear frees the result it points into. Commands
        // without rows give "done", which the lock test relies on.
        PGresult* result = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        std::string value = status == PGRES_TUPLES_OK    ? PQgetvalue(result, 0, 0)
                            : status == PGRES_COMMAND_OK ? "done"
                                                         : PQresultErrorMessage(result);
        PQclear(result);
        return value;
    }

private:
    PGconn* conn_;
};

class LongCallOnServer : public Console {
protected:
    LongCallOnServer() { WritePgAlias(home); }

    // Connects with "Start" of the text.
    void Prepare(const QString& sql) {
        Type(sql);
        TModalScript script;
        script.Then("Database connection", Answer("PGTEST"))
            .Then("Database Login", Answer(QString::fromStdString(DrovikPassword())))
            .Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
    }
    TOutside outside;
};
} // namespace

// Cancels the same sleep by key from Start and by button from Open. Each time the server must have
// been running it, must stop, and must then serve another query on the form's connection.
TEST_F(LongCallOnServer, ASleepIsCancelledOnTheServerAndTheConnectionGoesOn) {
    Prepare("create table k(x int); insert into k values (1)");
    const struct {
        const char* how;
        QWidget* button;
        std::function<void(QWidget*)> press;
    } cases[] = {
        {"Start, Esc", form->BitBtn2, [](QWidget* window) { PressKey(window, Qt::Key_Escape); }},
        {"Open, the button", form->BitBtn3, [](QWidget* window) { ClickButton(window, "Cancel"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Taken before the call, to show below that a cancelled statement adds nothing to the
        // list.
        const auto history = LinesOf(MemoLines(form->MStavki));
        Type("SELECT pg_sleep(3600)");
        std::string runningMeanwhile;
        QString error;
        TModalScript script;
        script
            .Then(kRunning,
                  [&](QWidget* window) {
                      // Comparing the whole query text keeps this query from counting itself, as
                      // its own text is longer.
                      runningMeanwhile = outside.Value(
                          "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                          "query = 'SELECT pg_sleep(3600)'");
                      c.press(window);
                  })
            .Then(kError, ReadAndClose(error));
        Click(c.button, script);
        EXPECT_EQ(runningMeanwhile, "1");
        EXPECT_TRUE(error.startsWith("canceling statement due to user request"))
            << error.toStdString();
        // An idle session still shows its last query in pg_stat_activity, so only the state tells
        // that the sleep has ended.
        EXPECT_EQ(outside.Value("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                                "query = 'SELECT pg_sleep(3600)'"),
                  "0");
        EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
        EXPECT_EQ(OpenValue("select x from k"), "1");
    }
}

// A trigger slows every row, so the COPY still runs when the window is cancelled; the server
// rolls back the text's implicit transaction, the table it made included.
TEST_F(LongCallOnServer, ACopyFromTheScriptIsCountedAndCancelledOnTheServer) {
    Prepare("select 1");
    QString rows;
    for (int i = 1; i <= 2000; ++i)
        rows += QString::number(i) + "\n";
    Type("CREATE TABLE big (a int);\n"
         "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$\n"
         "BEGIN PERFORM pg_sleep(0.01); RETURN NEW; END $$;\n"
         "CREATE TRIGGER big_slow BEFORE INSERT ON big FOR EACH ROW EXECUTE FUNCTION slow();\n"
         "COPY big FROM stdin;\n" +
         rows + "\\.\nSELECT 1;");
    QString shown;
    QString error;
    TModalScript script;
    script.Then(kRunning, NoteAndCancel(shown)).Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    // Table, function and trigger are statements 1 to 3, COPY is the fourth and the closing SELECT
    // the fifth; the data rows are not counted as statements.
    EXPECT_EQ(shown, "Izvajam stavek 4 od 5");
    EXPECT_TRUE(error.startsWith("canceling statement due to user request")) << error.toStdString();
    EXPECT_TRUE(error.contains("Statement 4, on line 5, failed")) << error.toStdString();
    const QRegularExpressionMatch row =
        QRegularExpression("\nThe COPY was cancelled at the data row on line (\\d+)\\.")
            .match(error);
    EXPECT_TRUE(row.hasMatch()) << error.toStdString();
    EXPECT_GE(row.captured(1).toInt(), 6);
    EXPECT_LE(row.captured(1).toInt(), 2005);
    // The row named is where the cancel fell, so the message must not blame its data.
    EXPECT_FALSE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(outside.Value("SELECT to_regclass('big') IS NULL"), "t");
}

// The server holds back the results of a text sent whole until it ends; each statement must
// be known as it ends, so the window counts the one that runs.
TEST_F(LongCallOnServer, TheWindowCountsTheStatementTheServerRuns) {
    Prepare("create table slow(x int)");
    QString sql;
    for (int i = 1; i <= 200; ++i)
        sql += i == 190 ? "select pg_sleep(3600);\n"
                        : "insert into slow values (" + QString::number(i) + ");\n";
    Type(sql);
    QString shown;
    QString error;
    TModalScript script;
    script.Then(kRunning, NoteAndCancel(shown)).Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(shown, "Izvajam stavek 190 od 200");
    EXPECT_TRUE(error.startsWith("canceling statement due to user request")) << error.toStdString();
    EXPECT_TRUE(error.contains("Statement 190, on line 190, failed; the 189 statements before it "
                               "were carried out, but the engine rolled back their work"))
        << error.toStdString();
    // The table itself remains, because Prepare made it in an earlier call; only the inserts were
    // rolled back.
    EXPECT_EQ(outside.Value("SELECT count(*) FROM slow"), "0");
}

// The wait here is in connecting, before any statement is sent. Cancelling must leave the form
// unconnected and the list of statements empty.
TEST_F(LongCallOnServer, AConnectToAServerThatNeverAnswersIsAbandoned) {
    const TSilentListener silent;
    // Replaces the aliases the fixture wrote; SILENT leads to the listener's port.
    home.Write(".config/vedrun/aliases.ini",
               "[SILENT]\nDRIVER=POSTGRES\nCONNECT=host=127.0.0.1 port=" +
                   std::to_string(silent.Port()) + " dbname=vedrun\n");
    Type("select 1");
    QString shown;
    QString error;
    TModalScript script;
    script.Then("Database connection", Answer("SILENT"))
        .Then("Database Login", Answer("secret"))
        .Then(kRunning,
              [&](QWidget* window) {
                  shown = window->findChild<QLabel*>("Activity")->text();
                  ClickButton(window, "Cancel");
              })
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(shown, "Povezujem se z bazo");
    EXPECT_TRUE(error.contains("cancelled")) << error.toStdString();
    EXPECT_FALSE(module->DB.Connected());
    EXPECT_EQ(MemoLines(form->MStavki).Count(), 0);
}

// The same error is met at two depths. At row 5 it falls in the first block, so the open itself
// fails and the form stays as it was; at row 300 the result is already on show, and the reading
// stops with the rows it has.
TEST_F(LongCallOnServer, AFailingRowFailsTheOpenInTheFirstBlockAndStopsTheReadingLater) {
    Prepare("select 1");
    const auto history = LinesOf(MemoLines(form->MStavki));
    const TWindowWatch watch;
    QString error;
    TModalScript first;
    first.Then(kError, ReadAndClose(error));
    // g = 5 makes the divisor 0, after only four good rows.
    Type("SELECT 1/(5-g) FROM generate_series(1,10) g");
    Click(form->BitBtn3, first);
    EXPECT_EQ(error, "division by zero.");
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
    EXPECT_EQ(form->PC->currentIndex(), 0);
    EXPECT_FALSE(form->Iq.Active());
    EXPECT_EQ(form->DBGrid1->Model()->rowCount(), 0);

    error.clear();
    TModalScript later;
    later.Then(kError, ReadAndClose(error));
    Type("SELECT 1/(300-g) AS x, g FROM generate_series(1,1000) g");
    // Clicked directly, because the page must already show the result here, while the error window
    // is awaited afterwards.
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(form->PC->currentIndex(), 1);
    EXPECT_EVENTUALLY(later.Done());
    EXPECT_EQ(error, "division by zero.");
    TDataSetModel* model = form->DBGrid1->Model();
    // g = 300 divides by zero, so rows 1 to 299 remain; the last has index 298 and its g, in
    // column 1, is 299.
    EXPECT_EQ(model->rowCount(), 299);
    EXPECT_EQ(model->index(298, 1).data().toString(), "299");
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(OpenValue("select 5"), "5");
    // One error window for each failing query, none repeated.
    EXPECT_EQ(watch.Shown(kError), 2);
}

// TRUNCATE needs a lock that conflicts even with that of a plain SELECT, so it goes through only
// if the form's session no longer holds one on the table.
TEST_F(LongCallOnServer, AResultReadThroughHoldsNoLock) {
    constexpr int kMillion = 1000000;
    Prepare("create table big as select generate_series(1, 1000000) as g");
    Type("select g from big");
    TModalScript script;
    Click(form->BitBtn3, script);
    TDataSetModel* model = form->DBGrid1->Model();
    // The rows must all arrive without any scrolling, within a minute.
    EXPECT_WITHIN(60000, model->rowCount() == kMillion);
    // If a lock were still held, TRUNCATE would fail after five seconds and Value would return the
    // error instead of "done"; without the limit the test would hang.
    EXPECT_EQ(outside.Value("SET lock_timeout = '5s'"), "done");
    EXPECT_EQ(outside.Value("TRUNCATE big"), "done");
    // The model keeps the rows it read, though the table is now empty.
    EXPECT_EQ(model->index(kMillion - 1, 0).data().toString(), QString::number(kMillion));
}

// A resize while a statement runs fits the bar again from what the window's thread keeps, not
// from the connection the call thread is using (which the thread sanitizer would report).
TEST_F(LongCallOnServer, TheBarFitsAResizeDuringACallFromWhatTheWindowKeeps) {
    Prepare("select 1");
    const QString place = "PGTEST  127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    Type("select pg_sleep(60)");
    QString during;
    QString shown;
    QString error;
    TModalScript script;
    script
        .Then(kRunning,
              [&](QWidget* window) {
                  // Resized inside the handler, while the sleep still runs, and the label is read
                  // before the cancel, so the text is the one fitted during the call.
                  form->resize(form->width() + 120, form->height());
                  during = form->LBaza->text();
                  NoteAndCancel(shown)(window);
              })
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(during, place);
    EXPECT_TRUE(error.startsWith("canceling statement due to user request")) << error.toStdString();
}
