// "Prekliči" on the native driver: KILL QUERY over a second connection, a drop where the server
// answers nothing, and a result closed half read. The server's process list is the judge.

#include "MariaDbQueryFixture.h"
#include "RunningCall.h"
#include "TestTime.h"
#include "Watchdog.h"

#include <chrono>
#include <functional>

namespace {
using MariaDbCancel = MariaDbQuery;

// Asks until the observable state holds, at most `bound` (already scaled); each look runs the
// client, which paces the looking.
bool Within(std::chrono::seconds bound, const std::function<bool()>& holds) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!holds())
        if (std::chrono::steady_clock::now() > until)
            return false;
    return true;
}

// How many of drovik's statements the server runs now that start so.
std::string Running(const std::string& start) {
    return MariaDb().Query("SELECT count(*) FROM information_schema.processlist WHERE user = "
                           "'drovik' AND command = 'Query' AND info LIKE '" +
                           start + "%';");
}
} // namespace

// Once the server runs the statement, "Prekliči" kills it, whether "Start" or "Open" runs it;
// the session stays, and the next command runs on it.
TEST_F(MariaDbCancel, ACancelKillsTheRunningStatementAndTheSessionGoesOn) {
    const std::function<void(const std::string&)> ways[] = {
        [this](const std::string& sql) { Exec(sql); },
        [this](const std::string& sql) { Open(sql); }};
    for (const auto& run : ways) {
        const std::string session = Value("SELECT CONNECTION_ID()");
        bool seen = false;
        SetWaitHook([&](TRunningCall& call) {
            seen = Within(Bound(std::chrono::seconds(20)),
                          [] { return Running("SELECT sleep(3600)") == "1\n"; });
            call.Cancel();
            call.WaitEnded();
        });
        const std::string message =
            ErrorOf([&] { run("SELECT 1;\nSELECT sleep(3600)"); }).Message();
        SetWaitHook(nullptr);
        EXPECT_TRUE(seen);
        EXPECT_NE(message.find("cancelled by the user"), std::string::npos) << message;
        EXPECT_NE(message.find("Statement 2, on line 2"), std::string::npos) << message;
        EXPECT_EQ(Running("SELECT sleep"), "0\n");
        EXPECT_EQ(Value("SELECT CONNECTION_ID()"), session);
    }
    EXPECT_EQ(logins.size(), 1u);
}

// A result closed before its end is killed, not read to its end: the session is free at once
// for the next command, and the kill of one whose rows had all come lands on no later statement.
TEST_F(MariaDbCancel, AResultClosedHalfReadIsKilledAndTheSessionIsFree) {
    for (const std::string rows : {"1000000000", "300"}) {
        Open("SELECT seq FROM seq_1_to_" + rows);
        ASSERT_GT(query.Rows().RowCount(), 0);
        query.Close();
        EXPECT_EQ(Running("SELECT seq"), "0\n");
        EXPECT_EQ(Value("SELECT 'free'"), "free") << rows;
        EXPECT_EQ(Exec("DO 1"), 0) << rows;
    }
    EXPECT_EQ(logins.size(), 1u);
}

// A server that stopped answering takes no kill either: the connection is dropped under the
// statement, which then fails at once; the next command connects anew, asking for the login.
TEST_F(MariaDbCancel, AConnectionToAStoppedServerIsDroppedUnderTheStatement) {
    EXPECT_EQ(Value("SELECT 'connected'"), "connected");
    bool dropped = false;
    SetWaitHook([&](TRunningCall& call) {
        if (!Within(Bound(std::chrono::seconds(20)),
                    [] { return Running("SELECT sleep(3600)") == "1\n"; })) {
            ADD_FAILURE() << "the statement never ran";
            call.WaitEnded();
            return;
        }
        MariaDb().Freeze();
        const TWatchdog watchdog(Bound(std::chrono::seconds(30)), [] { MariaDb().Thaw(); });
        call.Cancel();
        dropped = call.CanDrop();
        call.Drop();
        call.WaitEnded();
    });
    const std::string message = ErrorOf([&] { Exec("SELECT sleep(3600)"); }).Message();
    SetWaitHook(nullptr);
    MariaDb().Thaw();
    EXPECT_TRUE(dropped);
    EXPECT_NE(message.find("Lost connection"), std::string::npos) << message;
    EXPECT_FALSE(db.Connected()) << message;
    EXPECT_EQ(Value("SELECT 'again'"), "again");
    EXPECT_EQ(logins.size(), 2u);
}
