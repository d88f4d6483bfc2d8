#include "PgQueryFixture.h"
#include "PgStandbyPair.h"
#include "ReconnectWatch.h"
#include "RunningCall.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {
// The alias PGTEST over a primary and its streaming standby of this test's own.
class PgFailover : public PgQuery {
protected:
    PgFailover() {
        Password = pair.Password();
        UseAlias();
    }
    ~PgFailover() override { SetWaitHook(nullptr); }

    void UseAlias(const std::string& moreLines = {}) {
        home.Write(".config/vedrun/aliases.ini", pair.AliasFile(moreLines));
    }

    // The text's failure once the primary has died under it. The wait acts on the reconnect
    // that follows the loss once it makes its second attempt, the first having found no primary.
    std::string FailureWhileReconnecting(const std::string& sql,
                                         const std::function<void(TRunningCall&)>& act) {
        pair.Primary().Stop("immediate");
        SetWaitHook(ActOnSecondAttempt(act, attemptsSeen));
        const std::string message = ErrorOf([&] { Exec(sql); }).Message();
        SetWaitHook(nullptr);
        return message;
    }

    TPgStandbyPair pair;
    int attemptsSeen = 0;
};
} // namespace

// The primary goes, the standby is promoted: the command that finds the connection lost fails,
// the layer reconnects at once to the new primary, and the next command runs there.
TEST_F(PgFailover, AfterTheStandbyIsPromotedTheNextCommandLandsOnItWithNothingLostOrDoubled) {
    Exec("CREATE TABLE t (x int); INSERT INTO t VALUES (1)");
    EXPECT_EQ(db.Place().Server, pair.Place(pair.Primary()));
    pair.ExpectOnStandby("1");

    pair.Primary().Stop("immediate");
    pair.Standby().Promote();
    const std::string message = ErrorOf([&] { Exec("INSERT INTO t VALUES (2)"); }).Message();
    EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos)
        << message;
    EXPECT_TRUE(message.ends_with("\nPonovno povezano z " + pair.Place(pair.Standby()) + "."))
        << message;
    EXPECT_EQ(db.Place().Server, pair.Place(pair.Standby()));
    EXPECT_FALSE(db.Place().ReadOnly);

    Exec("INSERT INTO t VALUES (2)");
    pair.ExpectOnStandby("1,2");
    EXPECT_EQ(logins.size(), 1u) << "the login was asked for again";
}

// As a cluster manager fails over: for a while no server takes writes (the standby only reads),
// then the standby is promoted. The reconnect tries until it lands there, within the alias's
// default CONNECT TIMEOUT; the failed statement is not sent again, and the next one runs there.
TEST_F(PgFailover, AStandbyPromotedWhileTheReconnectTriesTakesTheNextCommand) {
    Exec("CREATE TABLE t (x int); INSERT INTO t VALUES (1)");
    pair.ExpectOnStandby("1");
    std::optional<TPromotionMeanwhile> promotion;
    const std::string message = FailureWhileReconnecting(
        "INSERT INTO t VALUES (2)", [&](TRunningCall&) { promotion.emplace(pair.Standby()); });
    ASSERT_TRUE(promotion) << "the reconnect never tried a second time: " << message;
    EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos)
        << message;
    EXPECT_TRUE(message.ends_with("\nPonovno povezano z " + pair.Place(pair.Standby()) + "."))
        << message;
    EXPECT_EQ(promotion->Finished(), "");

    Exec("INSERT INTO t VALUES (3)");
    pair.ExpectOnStandby("1,3");
    EXPECT_EQ(db.Place().Server, pair.Place(pair.Standby()));
    EXPECT_EQ(logins.size(), 1u) << "the login was asked for again";
}

// "Prekliči" while the reconnect waits for a primary ends it there, far within the alias's
// timeout; nothing is connected, so the next command asks for the alias.
TEST_F(PgFailover, ACancelDuringTheRetriesEndsTheCommandUnconnected) {
    UseAlias("CONNECT TIMEOUT = 60\n");
    Exec("CREATE TABLE t (x int)");
    const std::string message = FailureWhileReconnecting("INSERT INTO t VALUES (1)",
                                                         [](TRunningCall& call) { call.Cancel(); });
    EXPECT_NE(message.find("\nPonovna povezava ni uspela: The connection attempt was cancelled "
                           "before the server answered (cancelled by the user"),
              std::string::npos)
        << message;
    EXPECT_TRUE(message.ends_with("\nNaslednji ukaz vpraša za bazo.")) << message;
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.AwaitsLogin());
}

// No server takes writes within the alias's CONNECT TIMEOUT: the reconnect gives up saying so,
// with libpq's word on the last attempt.
TEST_F(PgFailover, NoPrimaryWithinTheTimeoutFailsSayingHowLongItTried) {
    UseAlias("CONNECT TIMEOUT = 2\n");
    Exec("CREATE TABLE t (x int)");
    const std::string message =
        FailureWhileReconnecting("INSERT INTO t VALUES (1)", [](TRunningCall&) {});
    EXPECT_GE(attemptsSeen, 2) << message;
    EXPECT_NE(message.find("\nPonovna povezava ni uspela: No server took the connection within 2 "
                           "seconds, in "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("session is read-only"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("\nNaslednji ukaz vpraša za bazo.")) << message;
    EXPECT_FALSE(db.Connected());
}
