#include "PgQueryFixture.h"

#include <string>

namespace {
// A primary of its own, with the login role drovik and the database vedrun, made before the
// standby copies it.
struct TPrimary {
    TPrimary() {
        Cluster.CreateLoginRole("drovik", Password);
        Cluster.Sql("CREATE DATABASE vedrun OWNER drovik;");
    }
    TPgCluster Cluster;
    std::string Password = RandomPassword();
};

// The alias PGTEST over the primary and its streaming standby, as the README shows it: libpq
// tries the hosts in order and keeps the one that takes writes.
class PgFailover : public PgQuery {
protected:
    PgFailover() : standby(TPgCluster::TStandbyOf{primary.Cluster}) {
        Password = primary.Password;
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1,127.0.0.1 port=" +
                       std::to_string(primary.Cluster.Port()) + "," +
                       std::to_string(standby.Port()) +
                       " dbname=vedrun target_session_attrs=read-write\n");
    }

    static std::string Place(const TPgCluster& cluster) {
        return "127.0.0.1:" + std::to_string(cluster.Port()) + "/vedrun";
    }

    // psql on the standby fails unless t holds exactly these values, waiting for the standby
    // to replay them.
    void ExpectOnStandby(const std::string& values) {
        EXPECT_NO_THROW(standby.Sql(
            "\\c vedrun\nDO $$ BEGIN FOR i IN 1..300 LOOP IF to_regclass('t') IS NOT NULL AND "
            "(SELECT coalesce(string_agg(x::text, ',' ORDER BY x), '') FROM t) = '" +
            values +
            "' THEN RETURN; END IF; PERFORM pg_sleep(0.1); END LOOP; RAISE EXCEPTION 't holds "
            "other rows'; END $$;"))
            << values;
    }

    TPrimary primary;
    TPgCluster standby;
};
} // namespace

// The primary goes, the standby is promoted: the command that finds the connection lost fails,
// the layer reconnects at once to the new primary, and the next command runs there.
TEST_F(PgFailover, AfterTheStandbyIsPromotedTheNextCommandLandsOnItWithNothingLostOrDoubled) {
    Exec("CREATE TABLE t (x int); INSERT INTO t VALUES (1)");
    EXPECT_EQ(db.Place().Server, Place(primary.Cluster));
    ExpectOnStandby("1");

    primary.Cluster.Stop("immediate");
    standby.Promote();
    const std::string message = ErrorOf([&] { Exec("INSERT INTO t VALUES (2)"); }).Message();
    EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos)
        << message;
    EXPECT_TRUE(message.ends_with("\nPonovno povezano z " + Place(standby) + ".")) << message;
    EXPECT_EQ(db.Place().Server, Place(standby));
    EXPECT_FALSE(db.Place().ReadOnly);

    Exec("INSERT INTO t VALUES (2)");
    ExpectOnStandby("1,2");
    EXPECT_EQ(logins.size(), 1u) << "the login was asked for again";
}
