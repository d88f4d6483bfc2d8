// A lost MariaDB server is connected to again as PostgreSQL's is: at once, with the login the
// connection holds, tried again (each attempt numbered) until CONNECT TIMEOUT, and given up on
// "Prekliči".

#include "MariaDbQueryFixture.h"
#include "ReconnectWatch.h"
#include "RunningCall.h"

#include <functional>

namespace {
class MariaDbReconnect : public MariaDbQuery {
protected:
    ~MariaDbReconnect() override { SetWaitHook(nullptr); }

    // The text's failure once the server has died under it; `act` runs once the reconnect that
    // follows makes its second attempt, the first having found no server.
    std::string FailureWhileReconnecting(const std::function<void(TRunningCall&)>& act) {
        EXPECT_EQ(Value("SELECT 'on'"), "on");
        MariaDb().Kill();
        SetWaitHook(ActOnSecondAttempt(act, attemptsSeen));
        const std::string message = ErrorOf([&] { Exec("DO 1"); }).Message();
        SetWaitHook(nullptr);
        return message;
    }

    int attemptsSeen = 0;
};
} // namespace

// The server comes back while the reconnect tries: the next command runs there, unasked.
TEST_F(MariaDbReconnect, AServerBackWithinTheTimeoutTakesTheNextCommand) {
    const std::string message = FailureWhileReconnecting([](TRunningCall&) { MariaDb().Start(); });
    EXPECT_GE(attemptsSeen, 2) << message;
    EXPECT_TRUE(message.ends_with(
        "\nPonovno povezano z 127.0.0.1:" + std::to_string(MariaDb().Port()) + "/vedrun."))
        << message;
    EXPECT_EQ(Value("SELECT 'back'"), "back");
    EXPECT_EQ(logins.size(), 1u);
}

// "Prekliči" ends the attempts at once; nothing is connected, and the next command asks for the
// alias.
TEST_F(MariaDbReconnect, ACancelDuringTheRetriesEndsTheCommandUnconnected) {
    const std::string message = FailureWhileReconnecting([](TRunningCall& call) { call.Cancel(); });
    MariaDb().Start();
    EXPECT_EQ(MariaDb().Query("SELECT 'up';"), "up\n"); // ready, before the program may end it
    EXPECT_NE(message.find("\nPonovna povezava ni uspela: The connection attempt was cancelled "
                           "before the server answered (cancelled by the user"),
              std::string::npos)
        << message;
    EXPECT_TRUE(message.ends_with("\nNaslednji ukaz vpraša za bazo.")) << message;
    EXPECT_FALSE(db.Connected());
}
