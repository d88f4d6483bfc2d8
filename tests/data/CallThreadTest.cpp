#include "DatabaseError.h"
#include "QueryRows.h"
#include "QueryText.h"
#include "RunningCall.h"
#include "SqliteQueryFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The waiting thread cancels the call until it ends, and notes what the call reported meanwhile.
class CancellingWait : public TSqliteQueryFixture<> {
protected:
    CancellingWait() {
        SetWaitHook([this](TRunningCall& call) {
            if (!cancelling) {
                call.WaitEnded();
                return;
            }
            // Once the statement named runs, ask again until it ends: a cancel that comes
            // before the engine starts it is refused when it starts.
            while (!call.WaitEnded(std::chrono::milliseconds(10))) {
                seen = call.Progress();
                if (seen.Statement >= cancelAt)
                    call.Cancel();
            }
            cancelled = call.Cancelled();
        });
    }
    ~CancellingWait() override { SetWaitHook(nullptr); }

    std::string Failure(const std::string& sql) {
        SetSqlText(query, sql);
        try {
            query.ExecSQL();
        } catch (const EDatabaseError& error) {
            kind = error.Kind();
            code = error.EngineCode();
            return error.Message();
        }
        return "";
    }

    TFailureKind kind = TFailureKind::Engine; // the last failure's
    std::string code;                         // and its engine's code

    bool cancelling = false;
    int cancelAt = 1;
    TStatementProgress seen;
    bool cancelled = false;
};

// A loopback port that takes connections and never answers them: a connect to it waits until
// it is given up.
class TSilentServer {
public:
    TSilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback port to listen on");
        port_ = ntohs(address.sin_port);
    }
    ~TSilentServer() { ::close(fd_); }
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

const char* kNeverEnds =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";
} // namespace

TEST_F(CancellingWait, AScriptStopsAtTheStatementThatRunsAndKeepsWhatCameBefore) {
    EXPECT_EQ(Failure("create table k(x)"), "");
    cancelling = true;
    cancelAt = 3;
    const std::string message = Failure(std::string("insert into k values (1);\n"
                                                    "insert into k values (2);\n") +
                                        kNeverEnds + ";\ninsert into k values (4)");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(seen.Statement, 3);
    EXPECT_EQ(seen.Statements, 4);
    EXPECT_EQ(kind, TFailureKind::Cancelled) << message;
    // The engine's own failure: SQLite's interrupt, not some other one of the cancelled call.
    EXPECT_EQ(code, "9") << message;
    EXPECT_TRUE(message.starts_with("interrupted")) << message;
    EXPECT_NE(message.find("committed before the cancel stays committed"), std::string::npos);
    cancelling = false;
    SetSqlText(query, "select group_concat(x) from k");
    query.Open();
    EXPECT_EQ(query.Rows().Cell(0, 0).Bytes, "1,2");
}

TEST_F(CancellingWait, ACancelledConnectSaysNothingReachedTheDatabase) {
    const TSilentServer server;
    home.Write(".config/vedrun/aliases.ini",
               "[SILENT]\nDRIVER=POSTGRES\nCONNECT=host=127.0.0.1 port=" +
                   std::to_string(server.Port()) + " dbname=x user=x\n");
    db.SetAliasName("SILENT");
    db.LoginPrompt = false;
    cancelling = true;
    cancelAt = 0; // a connect names no statement
    std::string message;
    try {
        db.Open();
    } catch (const EDatabaseError& error) {
        message = error.Message();
    }
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(db.Connected());
    EXPECT_NE(message.find("no connection was made, so nothing reached the database"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("committed"), std::string::npos) << message;
}

TEST_F(CancellingWait, TheRestOfAResultIsReadInTheBackgroundToItsEnd) {
    query.SQL.Add("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                  "select i from n");
    query.Open();
    EXPECT_EQ(query.Rows().RowCount(), TQuery::RowsReadOnOpen);
    while (TakeRows(query, 1)) {
    }
    ASSERT_EQ(query.Rows().RowCount(), 5000);
    for (int row = 0; row < 5000; row += 777)
        EXPECT_EQ(query.Rows().Cell(row, 0).Bytes, std::to_string(row + 1));
    EXPECT_FALSE(query.Truncated());
}

// A call made while another is waited for (from a handler the wait ran) would use a connection
// the first is using: it fails at once with what went wrong, and the first goes on to its end.
TEST_F(CancellingWait, ACallMadeWhileAnotherIsWaitedForFailsAndTheFirstEnds) {
    std::vector<std::string> refused;
    const auto refuse = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::logic_error& error) {
            refused.emplace_back(error.what());
        }
    };
    SetWaitHook([&](TRunningCall& call) {
        if (call.Kind() == TCallKind::Execute) {
            refuse([&] { db.Run(TCallKind::Execute, [] {}); });
            refuse([&] { db.Close(); }); // the connection the call uses stays
        }
        call.WaitEnded();
    });
    SetSqlText(query, "create table t(x); insert into t values (1), (2)");
    query.ExecSQL();
    ASSERT_EQ(refused.size(), 2U);
    for (const std::string& message : refused)
        EXPECT_NE(message.find("while another one on the same database was still running"),
                  std::string::npos)
            << message;
    EXPECT_EQ(query.RowsAffected(), 2);
    EXPECT_TRUE(db.Connected());
}
