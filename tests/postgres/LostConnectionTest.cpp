#include "PgQueryFixture.h"
#include "RunningCall.h"

#include <libpq-fe.h>

#include <memory>

namespace {
// The server is stopped, as in a crash, while the text sleeps. The table lost lives in the
// database vedrun, where psql checks what the server kept.
class PgLostConnection : public PgQuery {
protected:
    PgLostConnection() { Exec("DROP TABLE IF EXISTS lost; CREATE TABLE lost (x int)"); }
    ~PgLostConnection() override { SetWaitHook(nullptr); }

    // The text's failure, with the server stopped once a session of drovik sleeps in pg_sleep.
    std::string FailureWhenStoppedInTheSleep(const std::string& sql) {
        const std::string connect =
            Cluster().ConnectString("vedrun") + " user=drovik password=" + DrovikPassword();
        const std::unique_ptr<PGconn, decltype(&PQfinish)> watch(PQconnectdb(connect.c_str()),
                                                                 PQfinish);
        SetWaitHook([&](TRunningCall& call) {
            bool stopped = false;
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
        EXPECT_TRUE(message.ends_with("\n" + c.note)) << message;
        EXPECT_EQ(message.find("rolled back"), std::string::npos) << message;
        EXPECT_FALSE(db.Connected());
        ExpectKept(c.kept);
    }
}
