#include "OdbcQueryFixture.h"

#include <algorithm>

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

namespace {
// Three nodes, the two later ones joined to the first; the alias names each of them, as Debian's
// Connector/ODBC takes a list of servers.
class OdbcGaleraCluster : public OdbcQuery {
protected:
    OdbcGaleraCluster() {
        first.CreateUser("drovik", galeraPassword, "vedrun"); // the cluster replicates it
        std::string servers;
        for (const TMariaDbServer* node : Nodes())
            servers += (servers.empty() ? "" : ",") + std::string("127.0.0.1:") +
                       std::to_string(node->Port());
        WriteAliases("[CLUSTER]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={MariaDB "
                     "Unicode};SERVER=" +
                     servers + ";DATABASE=vedrun\n");
        Use("CLUSTER");
        Password = galeraPassword;
    }

    std::vector<TMariaDbServer*> Nodes() { return {&first, &second, &third}; }

    TMariaDbServer first{TMariaDbServer::TKind::Galera};
    TMariaDbServer second{first};
    TMariaDbServer third{first};
};
} // namespace

// The node the console is on is killed: the command fails and says the next one connects again;
// that one, after the login, lands on another node, which holds every row once.
TEST_F(OdbcGaleraCluster, AKilledNodeIsLeftForAnotherWithNothingLostOrDoubled) {
    Exec("CREATE TABLE t (x INTEGER PRIMARY KEY)");
    EXPECT_EQ(Exec("INSERT INTO t VALUES (1), (2)"), 2);
    const std::string port = Value("SELECT @@port");
    const std::vector<TMariaDbServer*> nodes = Nodes();
    TMariaDbServer* const on = *std::find_if(nodes.begin(), nodes.end(), [&](auto* node) {
        return std::to_string(node->Port()) == port;
    });
    on->Kill();
    const EDatabaseError lost = ErrorOf([&] { Exec("INSERT INTO t VALUES (3)"); });
    EXPECT_NE(lost.Message().find("Naslednji ukaz se znova poveže z CLUSTER."), std::string::npos)
        << lost.Message();
    EXPECT_EQ(Exec("INSERT INTO t VALUES (3)"), 1);
    EXPECT_EQ(logins.size(), 2u);
    EXPECT_NE(Value("SELECT @@port"), port);
    for (TMariaDbServer* node : nodes) {
        if (node == on)
            continue;
        EXPECT_EQ(node->Query("SELECT group_concat(x ORDER BY x) FROM vedrun.t;"), "1,2,3\n")
            << node->Port();
    }
}
