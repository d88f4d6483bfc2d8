#include "OdbcQueryFixture.h"

namespace {
const std::string galeraPassword = "galera-drovik";

// A Galera node of its own, apart from the program's MariaDB server: it loses its quorum.
class OdbcGalera : public OdbcQuery {
protected:
    OdbcGalera() {
        node.CreateUser("drovik", galeraPassword, "vedrun");
        WriteAliases("[GALERA]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={MariaDB "
                     "Unicode};SERVER=127.0.0.1;PORT=" +
                     std::to_string(node.Port()) + ";DATABASE=vedrun\n");
        Use("GALERA");
        Password = galeraPassword;
    }

    TMariaDbServer node{TMariaDbServer::TKind::Galera};
};
} // namespace

// The node says 08S01 on a live link; only a server that is gone drops the connection. Leaving
// its cluster, the node closes its connections, so this one is made after.
TEST_F(OdbcGalera, ANodeWithoutQuorumKeepsTheConnectionAndAKilledServerDropsIt) {
    node.Sql("CREATE TABLE vedrun.t (x INTEGER PRIMARY KEY);");
    node.LoseQuorum();
    EXPECT_EQ(Value("SELECT 'connected'"), "connected");
    const EDatabaseError refused = ErrorOf([&] { Value("SELECT count(*) FROM t"); });
    EXPECT_EQ(refused.EngineCode(), "08S01") << refused.Message();
    EXPECT_NE(refused.Message().find("WSREP has not yet prepared node for application use"),
              std::string::npos)
        << refused.Message();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Value("SELECT 'alive'"), "alive");
    EXPECT_EQ(logins.size(), 1u);
    node.Kill();
    ErrorOf([&] { Exec("DO 1"); });
    EXPECT_FALSE(db.Connected());
}
