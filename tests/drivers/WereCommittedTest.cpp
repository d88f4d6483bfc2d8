// What a failure says became of the statements before it, on every way, judged by the engine's
// own client: the runner works it out from what it saw run and the engine's transaction state.

#include "DatabaseError.h"
#include "DriverSuite.h"
#include "RunningCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {
using WereCommitted = DriverSuite;
using WereCommittedOnAServer = DriverSuite;

// A statement that runs until it is stopped, in the engine's SQL.
std::string NeverEnds(TEngine engine) {
    switch (engine) {
    case TEngine::Sqlite:
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) "
               "FROM c";
    case TEngine::Postgres:
        return "SELECT pg_sleep(600)";
    default:
        return "SELECT SLEEP(600)";
    }
}

// Waits, within the suite's bound, until the call has started statement `number`; false if it
// ended or never got there.
bool Reached(TRunningCall& call, int number) {
    const auto until = std::chrono::steady_clock::now() + Bound(10s);
    while (call.Progress().Statement < number)
        if (call.WaitEnded(10ms) || std::chrono::steady_clock::now() > until)
            return false;
    return true;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, WereCommitted, testing::ValuesIn(WritingWays()), WayName);
INSTANTIATE_TEST_SUITE_P(Ways, WereCommittedOnAServer, testing::ValuesIn(ServerWays()), WayName);

// A text that opens a transaction and fails inside it committed nothing: the message claims no
// commit, and the engine's own client sees none of its rows. The published French-towns dump's
// shape in ten lines where the engine takes COPY data from the text; the same without them
// elsewhere.
TEST_P(WereCommitted, AFailureInsideTheTextsTransactionSaysNothingWasCommitted) {
    Exec("DROP TABLE IF EXISTS cf_w; CREATE TABLE cf_w (i INT)");
    const std::string copies = "COPY cf_w FROM stdin;\n1\n\\.\nCOPY cf_w FROM stdin;\n2\n\\.\n";
    const std::string inserts = "INSERT INTO cf_w VALUES (1);\nINSERT INTO cf_w VALUES (2);\n";
    const std::string message = FailureOf("BEGIN;\nINSERT INTO cf_w VALUES (0);\n" +
                                          (Way().Expected.TakesCopyData ? copies : inserts) +
                                          "INSERT INTO cf_nosuch VALUES (1);\nCOMMIT;\n");
    EXPECT_NE(message.find("\nStatement 5, on line "), std::string::npos) << message;
    EXPECT_EQ(message.find(" committed;"), std::string::npos) << message;
    EXPECT_EQ(message.find("were committed"), std::string::npos) << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_w;"), "0") << message;
    Exec("ROLLBACK");
}

// "Prekliči" while the script's second statement never ends: the engine stops it, the last
// statement never runs, the first stays where the engine commits each statement, and the message
// names the statement and says what became of the one before it.
TEST_P(WereCommitted, ACancelNamesTheStatementItStoppedAndWhatWasKept) {
    Exec("DROP TABLE IF EXISTS cf_k; CREATE TABLE cf_k (x INT)");
    bool reached = false;
    SetWaitHook([&](TRunningCall& call) {
        reached = Reached(call, 2);
        call.Cancel();
        call.WaitEnded();
    });
    const EDatabaseError error = ErrorOf([&] {
        Exec("INSERT INTO cf_k VALUES (1);\n" + NeverEnds(Engine()) +
             ";\nINSERT INTO cf_k VALUES (3)");
    });
    SetWaitHook(nullptr);
    const std::string& message = error.Message();
    EXPECT_TRUE(reached) << message;
    EXPECT_EQ(error.Kind(), TFailureKind::Cancelled) << message;
    const bool one = Way().Expected.TextIsOneTransaction;
    EXPECT_NE(message.find("\nStatement 2, on line 2, failed; the statement before it was "
                           "carried out" +
                           (one ? ", but the engine rolled back its work with the failed "
                                  "transaction"s
                                : " ("s)),
              std::string::npos)
        << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_k WHERE x = 3;"), "0") << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_k WHERE x = 1;"), one ? "0" : "1") << message;
}

// The server ends the session while the third statement runs: where the engine commits each
// statement the runner saw the two before it committed, and says so; where the text is one
// transaction the server took them with it.
TEST_P(WereCommittedOnAServer, ASessionLostMidScriptSaysWhatTheRunnerSawCommitted) {
    Exec("DROP TABLE IF EXISTS cf_s; CREATE TABLE cf_s (x INT)");
    const std::string session = Value(Sql("", "SELECT pg_backend_pid()", "SELECT CONNECTION_ID()"));
    const std::string sleeping = Sql(
        "", "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep';",
        "SELECT count(*) FROM information_schema.processlist WHERE info = 'SELECT SLEEP(600)';");
    bool sleeps = false;
    bool ended = false;
    SetWaitHook([&](TRunningCall& call) {
        if (std::exchange(ended, true)) { // the reconnect after the loss is a call too
            call.WaitEnded();
            return;
        }
        sleeps = Reached(call, 3);
        const auto until = std::chrono::steady_clock::now() + Bound(10s);
        while (sleeps && Client(sleeping) != "1")
            sleeps = !call.WaitEnded(10ms) && std::chrono::steady_clock::now() < until;
        Client(Sql("", "SELECT pg_terminate_backend(" + session + ");", "KILL " + session + ";"));
        call.WaitEnded();
    });
    const EDatabaseError error = ErrorOf([&] {
        Exec("INSERT INTO cf_s VALUES (1);\nINSERT INTO cf_s VALUES (2);\n" + NeverEnds(Engine()) +
             ";\nINSERT INTO cf_s VALUES (4)");
    });
    SetWaitHook(nullptr);
    const std::string& message = error.Message();
    EXPECT_TRUE(sleeps) << message;
    EXPECT_EQ(error.Kind(), TFailureKind::LostConnection) << message;
    const bool one = Way().Expected.TextIsOneTransaction;
    EXPECT_NE(message.find("\nStatement 3, on line 3, failed; the connection to the database was "
                           "lost: " +
                           (one ? "what became of it and of the 2 statements before it is unknown"s
                                : "the 2 statements before it were committed; what became of it "
                                  "is unknown"s)),
              std::string::npos)
        << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_s;"), one ? "0" : "2") << message;
}

namespace {
// How many of the statements before the failed one the message says were committed.
int ClaimedCommitted(const std::string& message) {
    const std::size_t at = message.find(" committed");
    if (at == std::string::npos ||
        (message.compare(at - 4, 4, " was") != 0 && message.compare(at - 5, 5, " were") != 0))
        return 0;
    const std::size_t first = message.rfind("the first ", at);
    const std::size_t all = message.rfind("failed; the ", at);
    if (first != std::string::npos && (all == std::string::npos || first > all)) {
        const std::string count = message.substr(first + 10, at - first - 10);
        return count.starts_with("one") ? 1 : std::stoi(count);
    }
    const std::string count = message.substr(all + 12, at - all - 12);
    return count.starts_with("statement ") ? 1 : std::stoi(count);
}

// The statements of a text of one statement a line, each batch as often as its "GO n" says.
std::vector<std::string> AsRun(const std::vector<std::string>& lines) {
    std::vector<std::string> run;
    std::size_t batch = 0;
    for (const std::string& line : lines) {
        if (!line.starts_with("GO")) {
            run.push_back(line);
            continue;
        }
        const int times = line.size() > 2 ? std::stoi(line.substr(3)) : 1;
        const std::vector<std::string> once(run.begin() + static_cast<long>(batch), run.end());
        for (int again = 1; again < times; ++again)
            run.insert(run.end(), once.begin(), once.end());
        batch = run.size();
    }
    return run;
}
} // namespace

// Texts whose statements before the failed one end in a ROLLBACK, roll back to a savepoint,
// commit and chain, or open a transaction the words barely show: the message names the
// statement as the engine ran it, and says committed only of rows the engine's own client sees
// kept. Each INSERT adds one row.
TEST_P(WereCommitted, AFailureSaysCommittedOnlyOfWhatTheEngineKept) {
    const struct {
        std::vector<std::string> ways; // none: every way
        std::string setup;
        std::vector<std::string> lines; // one statement a line, the last one failing
        int statement;                  // the failed one, counted as the engine ran them
    } cases[] = {
        {{"PGTEST", "PGODBC"},
         "",
         {"INSERT INTO cf_r VALUES (1);", "ROLLBACK;", "SELECT * FROM cf_no;"},
         3},
        {{"PGTEST", "PGODBC"},
         "",
         {"INSERT INTO cf_r VALUES (1);", "ROLLBACK;", "GO", "SELECT * FROM cf_no;"},
         3},
        {{},
         "",
         {"BEGIN;", "INSERT INTO cf_r VALUES (1);", "SAVEPOINT s;", "INSERT INTO cf_r VALUES (2);",
          "ROLLBACK TO SAVEPOINT s;", "SELECT * FROM cf_no;"},
         6},
        // psqlODBC's own savepoint of each statement does not outlive the chained commit.
        {{"PGTEST", "MARIADB", "MARIADB1"},
         "",
         {"START TRANSACTION;", "INSERT INTO cf_r VALUES (1);", "COMMIT AND CHAIN;",
          "INSERT INTO cf_r VALUES (2);", "GO", "SELECT * FROM cf_no;"},
         5},
        {{"MARIADB", "MARIADB1"},
         "",
         {"XA START 'cf';", "INSERT INTO cf_r VALUES (1);", "GO", "SELECT * FROM cf_no;"},
         3},
        {{"MARIADB", "MARIADB1"},
         "DROP PROCEDURE IF EXISTS cf_p; CREATE PROCEDURE cf_p() START TRANSACTION",
         {"CALL cf_p();", "INSERT INTO cf_r VALUES (1);", "GO", "SELECT * FROM cf_no;"},
         3},
        {{"SQLITE", "SQLITEODBC"},
         "",
         {"SAVEPOINT s;", "INSERT INTO cf_r VALUES (1);", "GO", "SELECT * FROM cf_no;"},
         3},
        {{}, "", {"INSERT INTO cf_r VALUES (1);", "INSERT INTO cf_u VALUES (1);", "GO 2"}, 4},
    };
    for (const auto& c : cases) {
        if (!c.ways.empty() && std::find(c.ways.begin(), c.ways.end(), Way().Name) == c.ways.end())
            continue;
        Exec("DROP TABLE IF EXISTS cf_r; DROP TABLE IF EXISTS cf_u; CREATE TABLE cf_r (x INT); "
             "CREATE TABLE cf_u (x INT PRIMARY KEY)");
        if (!c.setup.empty())
            Exec(c.setup);
        std::string text;
        for (const std::string& line : c.lines)
            text += line + "\n";
        SCOPED_TRACE(text);
        const std::string message = FailureOf(text);
        const std::vector<std::string> run = AsRun(c.lines);
        const std::string& failed = run[static_cast<std::size_t>(c.statement - 1)];
        const auto line = std::find(c.lines.begin(), c.lines.end(), failed) - c.lines.begin() + 1;
        EXPECT_NE(message.find("\nStatement " + std::to_string(c.statement) + ", on line " +
                               std::to_string(line) + ", failed; "),
                  std::string::npos)
            << message;
        const auto claimed =
            run.begin() + std::min<long>(ClaimedCommitted(message), c.statement - 1);
        const auto inserts = std::count_if(run.begin(), claimed, [](const std::string& each) {
            return each.starts_with("INSERT");
        });
        db.Close(); // ends what the text left open
        EXPECT_LE(inserts, std::stol(Client("SELECT (SELECT count(*) FROM cf_r) + (SELECT "
                                            "count(*) FROM cf_u);")))
            << message;
    }
}
