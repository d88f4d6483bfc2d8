#include "PgPool.h"
#include "PgQueryFixture.h"
#include "Watchdog.h"

#include <chrono>
#include <string>

namespace {
// A COPY that hangs through pgpool hangs for good; this bounds it.
constexpr std::chrono::seconds kCopyBound{20};

// The alias PGTEST leads through pgpool-II to the cluster, which lets pgpool's logins in.
class PgPoolScript : public PgQuery {
protected:
    PgPoolScript() {
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " + pool.ConnectString("vedrun") + "\n");
    }

    // Runs the script through pgpool, crashing pgpool (so the call fails) if it hangs.
    long long Bounded(const std::function<long long(const std::string&)>& run,
                      const std::string& script) {
        TWatchdog watchdog(kCopyBound, [this] { pool.Crash(); });
        return run(script);
    }

    static const TPgCluster& Trusting() {
        Cluster().TrustLoopback();
        return Cluster();
    }

    TPgPool pool{Trusting()};
};
} // namespace

// pgpool holds back the server's CopyInResponse while a Sync is outstanding, which the server
// answers only after the COPY's data: the COPY goes with none outstanding.
TEST_F(PgPoolScript, ACopyAfterAnotherStatementRunsThroughPgpool) {
    for (const auto& run : Ways()) {
        EXPECT_EQ(Bounded(run, "create table cp1(a int);\ncopy cp1 from stdin;\n1\n2\n\\.\n"), 2);
        EXPECT_EQ(Cluster().Query("vedrun", "SELECT string_agg(a::text, ',' ORDER BY a) FROM cp1;"),
                  "1,2\n");
        Cluster().Sql("\\c vedrun\nDROP TABLE cp1;");
    }
}

// What pg_dump writes: settings, then each table's COPY block, one after another.
TEST_F(PgPoolScript, ADumpWithSeveralCopyBlocksRestoresThroughPgpool) {
    Cluster().Sql("CREATE DATABASE source OWNER drovik;\n\\c source\nSET ROLE drovik;\n"
                  "CREATE TABLE a (x int PRIMARY KEY, t text);\n"
                  "CREATE TABLE b (x int REFERENCES a, n numeric);\nCREATE TABLE c (d date);\n"
                  "INSERT INTO a SELECT i, 'č' || i FROM generate_series(1, 500) i;\n"
                  "INSERT INTO b SELECT i % 500 + 1, i / 7.0 FROM generate_series(1, 900) i;\n"
                  "INSERT INTO c VALUES ('2026-12-31'), (NULL);");
    const std::string dump = Cluster().Dump("source", {});
    ASSERT_NE(dump.find("SET "), std::string::npos);
    const std::string tables =
        "SELECT (SELECT string_agg(x || t, ',' ORDER BY x) FROM a) || ' ' || (SELECT "
        "string_agg(x || ':' || n, ',' ORDER BY x, n) FROM b) || ' ' || (SELECT "
        "string_agg(coalesce(d::text, '-'), ',' ORDER BY d) FROM c);";
    for (const auto& run : Ways()) {
        EXPECT_EQ(Bounded(run, dump), 1402);
        EXPECT_EQ(Cluster().Query("vedrun", tables), Cluster().Query("source", tables));
        Cluster().Sql("\\c vedrun\nDROP TABLE b, a, c;");
    }
}

namespace {
// pgpool-II in front of a primary of its own and its streaming standby, which copies the
// primary's logins and its trust of pgpool; the alias PGTEST leads through it.
class PgPoolFailover : public PgQuery {
protected:
    struct TPrimary {
        TPrimary() {
            Cluster.CreateLoginRole("drovik", Password);
            Cluster.Sql("CREATE DATABASE vedrun OWNER drovik;");
            Cluster.TrustLoopback();
        }
        TPgCluster Cluster;
        std::string Password = RandomPassword();
    };

    PgPoolFailover() {
        Password = primary.Password;
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " + pool.ConnectString("vedrun") +
                       "\nCONNECT TIMEOUT = 60\n");
    }

    std::string Rows(const TPgCluster& cluster) const {
        return cluster.Query("vedrun", "SELECT string_agg(x::text, ',' ORDER BY x) FROM t;");
    }

    TPrimary primary;
    TPgCluster standby{TPgCluster::TStandbyOf{primary.Cluster}};
    TPgPool pool{primary.Cluster, standby};
};
} // namespace

// A COPY after another statement runs through the pair too. Then the primary goes: pgpool's
// health check finds it gone and its failover_command promotes the standby, a gap of seconds
// with no primary, which the reconnect waits out; the statement that found the loss is not run
// again, and the next one lands on the new primary without a login.
TEST_F(PgPoolFailover, APrimaryLostIsFailedOverAndTheNextCommandLandsOnTheNewPrimary) {
    TWatchdog watchdog(std::chrono::seconds(90), [this] { pool.Crash(); });
    Exec("create table t (x int);\ncopy t from stdin;\n1\n2\n\\.\n");
    EXPECT_EQ(Rows(primary.Cluster), "1,2\n");
    primary.Cluster.Stop("immediate");
    const std::string message = ErrorOf([&] { Exec("insert into t values (0)"); }).Message();
    EXPECT_NE(message.find("\nPonovno povezano z "), std::string::npos) << message;
    Exec("insert into t values (3)");
    EXPECT_EQ(Rows(standby), "1,2,3\n");
    EXPECT_EQ(logins.size(), 1u) << "the login was asked for again";
}
