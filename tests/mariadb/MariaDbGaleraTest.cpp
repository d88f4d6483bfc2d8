// A Galera alias on the native driver lists its nodes: a lost node is left for one that is up,
// without asking for the login, and a node without quorum is passed over.

#include "MariaDbQueryFixture.h"

#include <algorithm>

namespace {
const std::string galeraPassword = "galera-drovik";

class MariaDbGalera : public MariaDbQuery {
protected:
    MariaDbGalera() {
        first.CreateUser("drovik", galeraPassword, "vedrun"); // the cluster replicates it
        std::string servers;
        for (const TMariaDbServer* node : Nodes())
            servers += (servers.empty() ? "" : ",") + std::string("127.0.0.1:") +
                       std::to_string(node->Port());
        WriteAliases("[CLUSTERC]\nDRIVER = MARIADB\nUSER NAME = drovik\nSERVER = " + servers +
                     "\nDATABASE = vedrun\n");
        Use("CLUSTERC");
        Password = galeraPassword;
    }

    std::vector<TMariaDbServer*> Nodes() { return {&first, &second, &third}; }
    TMariaDbServer* NodeOnPort(const std::string& port) {
        const std::vector<TMariaDbServer*> nodes = Nodes();
        const auto found = std::find_if(nodes.begin(), nodes.end(), [&](auto* node) {
            return std::to_string(node->Port()) == port;
        });
        return found == nodes.end() ? nullptr : *found;
    }

    TMariaDbServer first{TMariaDbServer::TKind::Galera};
    TMariaDbServer second{first};
    TMariaDbServer third{first};
};
} // namespace

// The node the console is on is killed: the command fails, saying it was not sent again and
// where the connection now leads, on another node; the next command runs there with no login
// asked, and every node that is up holds each row once.
TEST_F(MariaDbGalera, AKilledNodeIsLeftForAnotherWithoutALogin) {
    Exec("CREATE TABLE t (x INTEGER PRIMARY KEY)");
    EXPECT_EQ(Exec("INSERT INTO t VALUES (1), (2)"), 2);
    const std::string port = Value("SELECT @@port");
    TMariaDbServer* const on = NodeOnPort(port);
    ASSERT_NE(on, nullptr);
    on->Kill();
    const std::string lost = ErrorOf([&] { Exec("INSERT INTO t VALUES (3)"); }).Message();
    EXPECT_NE(lost.find("Ponovno povezano z 127.0.0.1:"), std::string::npos) << lost;
    EXPECT_EQ(lost.find("Ponovno povezano z 127.0.0.1:" + port), std::string::npos) << lost;
    EXPECT_EQ(Exec("INSERT INTO t VALUES (3)"), 1);
    EXPECT_EQ(logins.size(), 1u);
    const std::string now = Value("SELECT @@port");
    EXPECT_NE(now, port);
    EXPECT_EQ(db.Place().Server, "127.0.0.1:" + now + "/vedrun");
    for (TMariaDbServer* node : Nodes()) {
        if (node == on)
            continue;
        EXPECT_EQ(node->Query("SELECT group_concat(x ORDER BY x) FROM vedrun.t;"), "1,2,3\n")
            << node->Port();
    }
}

// The first node listed has lost its quorum: it takes connections but no statements, so the
// connect goes on to the next node. The others take a moment to agree on their cluster of two,
// in which the second may not yet be ready, so the connect waits for that.
TEST_F(MariaDbGalera, ANodeWithoutQuorumIsPassedOverOnConnect) {
    db.Close();
    first.LoseQuorum();
    first.AwaitStatus("WSREP_READY", "OFF");
    for (const TMariaDbServer* node : {&second, &third}) {
        node->AwaitStatus("WSREP_CLUSTER_SIZE", "2");
        node->AwaitStatus("WSREP_READY", "ON");
    }
    EXPECT_EQ(Value("SELECT @@port"), std::to_string(second.Port()));
    EXPECT_EQ(Value("SELECT 'runs'"), "runs");
}
