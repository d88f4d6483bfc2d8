// What a failure says became of the statements before it, on every way, judged by the engine's
// own client: the runner works it out from what it saw run and the engine's transaction state.

#include "DatabaseError.h"
#include "DriverSuite.h"
#include "RunningCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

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
