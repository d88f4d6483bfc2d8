#include "PgQueryFixture.h"
#include "RunningCall.h"

#include <libpq-fe.h>

#include <memory>

namespace {
// The server is stopped, as in a crash, while the text sleeps. The table lost lives in the
// database vedrun, where psql checks what the server kept.
class PgLostConnection : public PgQuery {
protected:
    // A server stopped stays down through the reconnect, which gives up after a second.
    PgLostConnection() {
        WritePgAlias(home, "CONNECT TIMEOUT = 1\n");
        Exec("DROP TABLE IF EXISTS lost; CREATE TABLE lost (x int)");
    }
    ~PgLostConnection() override { SetWaitHook(nullptr); }

    // The text's failure, with the server stopped once a session of drovik sleeps in pg_sleep.
    std::string FailureWhenStoppedInTheSleep(const std::string& sql) {
        const std::string connect =
            Cluster().ConnectString("vedrun") + " user=drovik password=" + DrovikPassword();
        const std::unique_ptr<PGconn, decltype(&PQfinish)> watch(PQconnectdb(connect.c_str()),
                                                                 PQfinish);
        bool stopped = false; // once, for the text's call: the reconnect after it waits alone
        SetWaitHook([&](TRunningCall& call) {
            while (!call.WaitEnded(std::chrono::milliseconds(10)))
                if (!stopped && Sleeps(watch.get())) {
                    Cluster().Stop("immediate");
                    stopped = true;
                }
        });
        const std::string message = ErrorOf([&] { Exec(sql); }).Message();
        SetWaitHook(nullptr);
        Cluster().Start();
        return message;
    }

    static bool Sleeps(PGconn* conn) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexec(conn, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"),
            PQclear);
        EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        return PQresultStatus(result.get()) == PGRES_TUPLES_OK &&
               std::string(PQgetvalue(result.get(), 0, 0)) == "1";
    }

    // psql fails unless the table holds exactly these values, in order.
    static void ExpectKept(const std::string& values) {
        EXPECT_NO_THROW(Cluster().Sql(
            "\\c vedrun\nDO $$ BEGIN IF (SELECT coalesce(string_agg(x::text, ',' ORDER BY x), '') "
            "FROM lost) <> '" +
            values + "' THEN RAISE EXCEPTION 'lost holds other rows'; END IF; END $$;"))
            << values;
    }
};
} // namespace

// A COMMIT the text passed is known to hold; what the server did after it is not.
TEST_F(PgLostConnection, TheMessageSaysWhatWasCommittedAndThatTheRestIsUnknown) {
    const struct {
        std::string sql;
        std::string note;
        std::string kept;
    } cases[] = {
        {"INSERT INTO lost VALUES (1); COMMIT; SELECT pg_sleep(60); INSERT INTO lost VALUES (2)",
         "Statement 3, on line 1, failed; the connection to the database was lost: the 2 "
         "statements before it were committed; what became of it is unknown",
         "1"},
        {"INSERT INTO lost VALUES (1); COMMIT; INSERT INTO lost VALUES (2);\nSELECT pg_sleep(60)",
         "Statement 4, on line 2, failed; the connection to the database was lost: of the 3 "
         "statements before it, the first 2 were committed; what became of it and of the last "
         "one is unknown",
         "1"},
        {"INSERT INTO lost VALUES (1); SELECT pg_sleep(60)",
         "Statement 2, on line 1, failed; the connection to the database was lost: what became "
         "of it and of the statement before it is unknown",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Exec("TRUNCATE lost");
        const std::string message = FailureWhenStoppedInTheSleep(c.sql);
        // The server is still down when the layer tries to connect again.
        EXPECT_NE(message.find("\n" + c.note + "\nPonovna povezava ni uspela: "), std::string::npos)
            << message;
        EXPECT_TRUE(message.ends_with("\nNaslednji ukaz vpraša za bazo.")) << message;
        EXPECT_EQ(message.find("rolled back"), std::string::npos) << message;
        EXPECT_FALSE(db.Connected());
        ExpectKept(c.kept);
    }
}

// A server that went away while the connection idled and is back: the command that finds the
// connection lost fails, unsent again, and the layer connects again at once with the login
// libpq kept, so the next command runs on a new session without asking.
TEST_F(PgLostConnection, AConnectionLostWhileIdleIsMadeAgainAtOnceAndTheTextIsNotSentAgain) {
    const std::string place = "127.0.0.1:" + std::to_string(Cluster().Port()) + "/vedrun";
    const struct {
        std::string failed;
        std::string next;
        std::string kept;
    } cases[] = {
        {"INSERT INTO lost VALUES (2)", "INSERT INTO lost VALUES (3)", "1,3"},
        {"INSERT INTO lost VALUES (2); INSERT INTO lost VALUES (3)",
         "INSERT INTO lost VALUES (4); INSERT INTO lost VALUES (5)", "1,4,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed);
        Exec("TRUNCATE lost; INSERT INTO lost VALUES (1)");
        const std::size_t loginsBefore = logins.size();
        Cluster().Stop("immediate");
        Cluster().Start();
        const std::string message = ErrorOf([&] { Exec(c.failed); }).Message();
        EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos)
            << message;
        EXPECT_TRUE(message.ends_with("\nPonovno povezano z " + place + ".")) << message;
        EXPECT_TRUE(db.Connected());
        Exec(c.next);
        EXPECT_EQ(logins.size(), loginsBefore) << "the login was asked for again";
        ExpectKept(c.kept);
    }
}

// A server back but refusing the login itself is not asked again and again: each attempt would
// count a failed login against the user (and lock the account where a site locks one). The
// alias would give the reconnect five seconds, and a retried refusal says how often it tried.
TEST_F(PgLostConnection, AReconnectWhoseLoginTheServerRefusesIsNotTriedAgain) {
    WritePgAlias(home, "CONNECT TIMEOUT = 5\n");
    db.Close();
    const struct {
        const char* refusal;
        std::string change;
        std::string undo;
    } cases[] = {
        {"is not permitted to log in", "ALTER ROLE drovik NOLOGIN;", "ALTER ROLE drovik LOGIN;"},
        {"password authentication failed", "ALTER ROLE drovik PASSWORD 'drugo';",
         "ALTER ROLE drovik PASSWORD '" + DrovikPassword() + "';"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        Exec("SELECT 1");
        Cluster().Sql(c.change + "\nSELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                 "usename = 'drovik';");
        const std::string message = ErrorOf([&] { Exec("INSERT INTO lost VALUES (2)"); }).Message();
        EXPECT_NE(message.find("\nPonovna povezava ni uspela: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        EXPECT_EQ(message.find(" attempt"), std::string::npos) << message;
        EXPECT_FALSE(db.Connected());
        Cluster().Sql(c.undo);
        db.Close();
    }
    ExpectKept("");
}

// A result whose reading finds the server gone keeps the rows read before, in order; its
// reading holds nothing on the connection any more, so the layer connects again at once and the
// next command runs on a new session without asking.
TEST_F(PgLostConnection, AResultWhoseReadingFindsTheServerGoneKeepsItsRowsAndConnectsAgain) {
    const std::string place = "127.0.0.1:" + std::to_string(Cluster().Port()) + "/vedrun";
    Open("SELECT g FROM generate_series(1, 3000000) g");
    ASSERT_FALSE(query.AllFetched());
    const std::size_t loginsBefore = logins.size();
    Cluster().Stop("immediate");
    Cluster().Start();
    const std::string message = ErrorOf([&] { query.FetchAll(); }).Message();
    EXPECT_TRUE(message.ends_with("\nPonovno povezano z " + place + ".")) << message;
    EXPECT_TRUE(db.Connected());
    const std::vector<std::vector<std::string>> rows = FetchedRows();
    ASSERT_GE(rows.size(), TQuery::RowsReadOnOpen);
    ASSERT_LT(rows.size(), 3000000U);
    EXPECT_EQ(rows.front().front(), "1");
    EXPECT_EQ(rows.back().front(), std::to_string(rows.size()));
    query.Close();
    Exec("INSERT INTO lost VALUES (7)");
    EXPECT_EQ(logins.size(), loginsBefore) << "the login was asked for again";
    ExpectKept("7");
}
