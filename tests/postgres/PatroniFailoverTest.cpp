/*
 * Takes one table through two failovers in turn, a switchover behind the proxy and then a killed
 * leader with both members named, and checks after each that commands reach the new leader. A
 * round inserts a row, moves the leadership, lets one insert fail on the lost connection and
 * inserts another. The cluster, the table and the running counter carry over between rounds, so
 * the second round's expected rows include the first's.
 */
#include "PatroniCluster.h"
#include "PgQueryFixture.h"

#include <functional>
#include <string>

namespace {
// The alias PGTEST over a Patroni cluster, reached as sites reach one: HAProxy's one address, or
// both members with libpq keeping the one that takes writes. A failover there leaves seconds with
// no leader (a lost leader's lock must expire first), which the reconnect waits out.
class PatroniFailover : public PgQuery {
protected:
    PatroniFailover() { Password = cluster.Password(); }

    void UseAlias(const std::string& connect) {
        // Closed so that the next Exec connects by the alias written below instead of going on
        // with the session already open.
        db.Close();
        home.Write(".config/vedrun/aliases.ini", "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " +
                                                     connect + "\nCONNECT TIMEOUT = 60\n");
    }

    std::string Rows(int member) const {
        return cluster.Query(member, "select string_agg(x::text, ',' order by x) from t");
    }

    TPatroniCluster cluster;
};
} // namespace

TEST_F(PatroniFailover, AfterASwitchoverOrALostLeaderTheNextCommandLandsOnTheNewLeader) {
    const std::string proxy =
        "host=127.0.0.1 port=" + std::to_string(cluster.ProxyPort()) + " dbname=vedrun";
    const std::string members =
        "host=127.0.0.1,127.0.0.1 port=" + std::to_string(cluster.MemberPort(0)) + "," +
        std::to_string(cluster.MemberPort(1)) + " dbname=vedrun target_session_attrs=read-write";
    const struct {
        const char* how;
        std::string connect;
        std::function<void()> failover;
    } cases[] = {
        {"a switchover, through HAProxy", proxy, [this] { cluster.Switchover(); }},
        {"the leader's machine lost, both members named", members,
         [this] { cluster.KillLeader(); }},
    };
    UseAlias(proxy);
    Exec("create table t (x int)");
    std::string kept;
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        UseAlias(c.connect);
        kept += (kept.empty() ? "" : ",") + std::to_string(++value);
        Exec("insert into t values (" + std::to_string(value) + ")");
        const int leader = cluster.Leader();
        // Counted after the first insert, since UseAlias closed the connection and that insert may
        // log in itself.
        const std::size_t loginsBefore = logins.size();
        c.failover();
        // The 0 marks the statement that found the loss: run again on the new leader, it would
        // show in Rows. Round one expects 1,2 and round two 1,2,3,4.
        const std::string message = ErrorOf([&] { Exec("insert into t values (0)"); }).Message();
        EXPECT_NE(message.find("\nPonovno povezano z "), std::string::npos) << message;
        kept += "," + std::to_string(++value);
        Exec("insert into t values (" + std::to_string(value) + ")");
        const int newLeader = cluster.Leader();
        EXPECT_NE(newLeader, leader);
        EXPECT_EQ(Rows(newLeader), kept + "\n");
        EXPECT_EQ(logins.size(), loginsBefore) << "the login was asked for again";
    }
}
