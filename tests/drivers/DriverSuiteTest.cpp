// What every driver must do, written once and run on every way VEDRUN reaches an engine
// (Contexts.cpp). What the engine kept comes from its own client.

#include "DriverSuite.h"
#include "DatabaseError.h"
#include "RunningCall.h"
#include "SilentListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {
using ServerDriverSuite = DriverSuite;
using AnyDriverSuite = DriverSuite;
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, DriverSuite, testing::ValuesIn(WritingWays()), WayName);
INSTANTIATE_TEST_SUITE_P(Ways, ServerDriverSuite, testing::ValuesIn(ServerWays()), WayName);
INSTANTIATE_TEST_SUITE_P(Ways, AnyDriverSuite, testing::ValuesIn(DriverContexts()), WayName);

// A query changes no rows; a text's count is the sum of its statements'.
TEST_P(DriverSuite, RowsChangedAreSummedOverTheStatementsOfTheText) {
    const struct {
        std::string sql;
        long long rows;
    } cases[] = {
        {"INSERT INTO cf_c VALUES (1, 'a'), (2, 'b'), (3, 'c')", 3},
        {"UPDATE cf_c SET name = 'x' WHERE id > 1", 2},
        {"UPDATE cf_c SET name = 'y' WHERE id > 99", 0},
        {"INSERT INTO cf_c VALUES (4, 'd');\nINSERT INTO cf_c VALUES (5, 'e'), (6, 'f')", 3},
        {"DELETE FROM cf_c WHERE id > 4; UPDATE cf_c SET name = 'z' WHERE id = 1;", 3},
        {"SELECT * FROM cf_c", 0},
        {"SELECT 1; DELETE FROM cf_c WHERE id = 4", 1},
    };
    Exec("DROP TABLE IF EXISTS cf_c; CREATE TABLE cf_c (id INTEGER, name VARCHAR(20))");
    for (const auto& c : cases)
        EXPECT_EQ(Exec(c.sql), c.rows) << c.sql;
    EXPECT_EQ(Client("SELECT count(*), sum(id) FROM cf_c;"), "3|6");
}

TEST_P(DriverSuite, TheFirstFailureStopsTheTextAndNamesItsStatementAndLine) {
    Exec("DROP TABLE IF EXISTS cf_f");
    const EDatabaseError error = ErrorOf([&] {
        Exec("CREATE TABLE cf_f (x INT);\nINSERT INTO cf_f VALUES (1);\n"
             "INSERT INTO cf_nosuch VALUES (1);\nINSERT INTO cf_f VALUES (2)");
    });
    const std::string& message = error.Message();
    // The engine's own text and code, without the driver manager's prefixes.
    EXPECT_NE(message.find("cf_nosuch"), std::string::npos) << message;
    EXPECT_EQ(message.find("[unixODBC]"), std::string::npos) << message;
    EXPECT_EQ(error.EngineCode(), Way().Expected.MissingTableCode) << message;
    EXPECT_EQ(error.Kind(), TFailureKind::Engine) << message;
    EXPECT_TRUE(db.Connected());
    EXPECT_NE(message.find("\nStatement 3, on line 3, failed; "), std::string::npos) << message;
    // The message says what the engine kept.
    if (Way().Expected.TextIsOneTransaction) {
        EXPECT_NE(message.find("rolled back"), std::string::npos) << message;
        EXPECT_FALSE(HasTable("cf_f")) << message;
    } else {
        EXPECT_EQ(message.find("rolled back"), std::string::npos) << message;
        ASSERT_TRUE(HasTable("cf_f")) << message;
        EXPECT_EQ(Client("SELECT count(*) FROM cf_f;"), "1") << message;
    }
}

// What looks like a marker inside the engine's own quotes and comments is text, as the engine
// reads them; a marker outside them is refused, as VEDRUN gives no values.
TEST_P(DriverSuite, TheParameterCheckFollowsTheEnginesQuoting) {
    const std::optional<TEngine> any;
    const struct {
        std::optional<TEngine> engine; // none: every engine
        std::string sql;
        std::string refused; // the parameter named in the error; empty: the text runs
        std::string value;
    } cases[] = {
        {any, "SELECT 1 WHERE 2 = :two", "two", ""},
        {any, "SELECT '?:x' -- ?", "", "?:x"},
        {any, "SELECT 'a' /* :b ? */", "", "a"},
        {TEngine::MariaDb, "SELECT 'a\\'?'", "", "a'?"},
        {TEngine::MariaDb, "SELECT 1 AS `?` # ? :x", "", "1"},
        {any, "SELECT :name", "name", ""},
        {TEngine::Postgres, "SELECT $$?:x$$", "", "?:x"},
        {TEngine::Postgres, "SELECT '7'::int + 1", "", "8"},
        {TEngine::Postgres, "SELECT E'it\\'s 12:30'", "", "it's 12:30"},
        {TEngine::Postgres, "SELECT /* a /* b */ :x */ 'c'", "", "c"},
        // Inside brackets a colon takes a slice; the values are psql's.
        {TEngine::Postgres, "SELECT (ARRAY[10,20,30])[1:2]", "", "{10,20}"},
        {TEngine::Postgres, "SELECT (array[10,20,30])[:2]", "", "{10,20}"},
        {TEngine::Postgres, "SELECT (array[10,20,30])[2:]", "", "{20,30}"},
        {TEngine::Postgres, "SELECT a[i:j] FROM (SELECT array[10,20,30] AS a, 2 AS i, 3 AS j) s",
         "", "{20,30}"},
        {TEngine::Postgres, "SELECT (array[10,20,30])[1:2], :x", "x", ""},
        {TEngine::Sqlite, "SELECT 1 AS \"?\", 2 AS [:x]", "", "1"},
    };
    for (const auto& c : cases) {
        if (c.engine && *c.engine != Engine())
            continue;
        if (c.refused.empty()) {
            EXPECT_EQ(Value(c.sql), c.value) << c.sql;
            continue;
        }
        const EDatabaseError error = ErrorOf([&] { Open(c.sql); });
        EXPECT_EQ(error.Message(), "No value for parameter '" + c.refused + "'") << c.sql;
        EXPECT_EQ(error.Kind(), TFailureKind::Refused) << c.sql;
    }
    EXPECT_EQ(ErrorOf([&] { Open("SELECT 1 WHERE 2 = ?"); }).Message(),
              Way().Expected.UnmarkedQuestion);
}

// The text is cut into statements by the engine's own quoting and comments.
TEST_P(DriverSuite, OpenShowsTheLastStatementsResult) {
    const std::optional<TEngine> any;
    const struct {
        std::optional<TEngine> engine; // none: every engine
        std::string sql;
        std::string value;
    } cases[] = {
        {any, "SELECT 1; SELECT 2", "2"},
        {any, "SELECT 1;\nSELECT 2;\n-- done; really\n", "2"},
        {any, "SELECT ';'; SELECT 'b'", "b"},
        {any, "SELECT 1; SELECT 'č;š' AS a /* ; */", "č;š"},
        {TEngine::MariaDb, "SELECT 'it\\'s;'", "it's;"},
        {TEngine::MariaDb, "# a; comment\nSELECT 3", "3"},
        {TEngine::MariaDb, "SELECT `a;` FROM (SELECT 5 AS `a;`) s", "5"},
        {TEngine::Postgres, "SELECT \"a;\" FROM (SELECT 5 AS \"a;\") s", "5"},
        {TEngine::Postgres, "SELECT $$a;b$$", "a;b"},
        {TEngine::Postgres, "SELECT $x$;$$;$x$ || 'c'", ";$$;c"},
        {TEngine::Postgres, "SELECT E'it\\'s;'", "it's;"},
        {TEngine::Postgres, "SELECT 1 /* ; /* nested; */ ; */; SELECT 'after'", "after"},
        {TEngine::Postgres, "CREATE TEMP TABLE s AS SELECT 7 AS v; SELECT v FROM s", "7"},
        {TEngine::Postgres,
         "CREATE TEMP TABLE r (x int);\n"
         "CREATE RULE r_note AS ON INSERT TO r DO ALSO (NOTIFY a; NOTIFY b);\n"
         "SELECT 'ruled'",
         "ruled"},
        {TEngine::Sqlite, "SELECT \"a;\" FROM (SELECT 5 AS \"a;\")", "5"},
    };
    for (const auto& c : cases) {
        if (c.engine && *c.engine != Engine())
            continue;
        EXPECT_EQ(Value(c.sql), c.value) << c.sql;
    }
}

// Every statement of the text is carried out, the last one too, and the query stays closed.
TEST_P(DriverSuite, OpeningAStatementWithoutRowsCarriesItOutAndSaysSo) {
    Exec("DROP TABLE IF EXISTS cf_n");
    const struct {
        std::string sql;
        std::string rows; // in cf_n afterwards, as the client counts them
    } cases[] = {
        {"CREATE TABLE cf_n (x INT)", "0"},
        {"INSERT INTO cf_n VALUES (7)", "1"},
        {"SELECT 1; INSERT INTO cf_n VALUES (8)", "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Open(c.sql); }).Message(),
                  "The statement was carried out, but it returns no result set")
            << c.sql;
        EXPECT_FALSE(query.Active()) << c.sql;
        EXPECT_EQ(Client("SELECT count(*) FROM cf_n;"), c.rows) << c.sql;
    }
}

// Refused by VEDRUN itself before any of the text runs, so a way that cannot write refuses them
// as well.
TEST_P(AnyDriverSuite, WhatVedrunRefusesIsRefusedBeforeAnythingRuns) {
    const std::string first =
        Way().Expected.Writes ? "CREATE TABLE cf_z (x INT);" : "SELECT 1 FROM DateTest;";
    const auto nulOn = [](int line) {
        return "Line " + std::to_string(line) +
               " of the SQL text holds a NUL character (U+0000), which no statement may contain; "
               "remove it and run the text again";
    };
    // A NUL between statements would end the text there for libpq, which runs the rest cut
    // short.
    const struct {
        std::string sql;
        std::string refusal;
    } cases[] = {
        {first + "\nSELECT 'a\0b'"s, nulOn(2)},
        {first + "\n\0SELECT 1"s, nulOn(2)},
        {first + "\0SELECT 1"s, nulOn(1)},
        {first + "\nDELETE FROM cf_z WHERE x = :x", "No value for parameter 'x'"},
    };
    for (const auto& c : cases) {
        for (const bool opens : {false, true}) {
            const EDatabaseError error = ErrorOf([&] { opens ? Open(c.sql) : (void)Exec(c.sql); });
            EXPECT_EQ(error.Kind(), TFailureKind::Refused) << error.Message();
            EXPECT_EQ(error.Message(), c.refusal);
        }
        if (Way().Expected.Writes) {
            EXPECT_FALSE(HasTable("cf_z")) << c.sql;
        }
        EXPECT_TRUE(db.Connected()) << c.sql;
    }
}

// A trigger's body holds semicolons of its own; the text after it still runs.
TEST_P(DriverSuite, ACompoundBodyGoesWholeAndTheTextGoesOnAfterIt) {
    Exec("DROP TABLE IF EXISTS cf_a; DROP TABLE IF EXISTS cf_b");
    const std::string body =
        "INSERT INTO cf_b VALUES (NEW.x); INSERT INTO cf_b VALUES (NEW.x + 1);";
    Exec("CREATE TABLE cf_a (x INT); CREATE TABLE cf_b (y INT);\n" +
         Sql("CREATE TRIGGER cf_t AFTER INSERT ON cf_a BEGIN " + body + " END;",
             "CREATE OR REPLACE FUNCTION cf_t() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " +
                 body +
                 " RETURN NEW; END $$;\n"
                 "CREATE TRIGGER cf_t AFTER INSERT ON cf_a FOR EACH ROW EXECUTE FUNCTION cf_t();",
             "CREATE TRIGGER cf_t AFTER INSERT ON cf_a FOR EACH ROW BEGIN " + body + " END;") +
         "\nINSERT INTO cf_a VALUES (7)");
    EXPECT_EQ(Client("SELECT count(*), sum(y) FROM cf_b;"), "2|15");
}

TEST_P(DriverSuite, TwentyThousandStatementsRunAndAreCounted) {
    Exec("DROP TABLE IF EXISTS cf_m; CREATE TABLE cf_m (x INT PRIMARY KEY)");
    // In one transaction, as a load is run: SQLite would otherwise sync its file 20,000 times.
    std::string script = "BEGIN;\n";
    for (int i = 1; i <= 20000; ++i)
        script += "INSERT INTO cf_m VALUES (" + std::to_string(i) + ");\n";
    EXPECT_EQ(Exec(script + "COMMIT;\n"), 20000);
    EXPECT_EQ(Client("SELECT count(*), sum(x) FROM cf_m;"), "20000|200010000");
    // "Open" runs them all before the query it shows.
    std::string updates = "BEGIN;\n";
    for (int i = 1; i <= 20000; ++i)
        updates += "UPDATE cf_m SET x = -x WHERE x = " + std::to_string(i) + ";\n";
    Open(updates + "COMMIT;\nSELECT count(*), sum(x) FROM cf_m");
    ASSERT_EQ(FetchedRows().size(), 1U);
    EXPECT_EQ(FetchedRows()[0], (std::vector<std::string>{"20000", "-200010000"}));
}

TEST_P(DriverSuite, SlovenianLettersSurviveStatementsValuesAndMessages) {
    Exec("DROP TABLE IF EXISTS cf_čšž; CREATE TABLE cf_čšž (ime VARCHAR(20));\n"
         "INSERT INTO cf_čšž VALUES ('Čebelica Žužek đ')");
    EXPECT_EQ(Value("SELECT ime FROM cf_čšž"), "Čebelica Žužek đ");
    EXPECT_EQ(Client("SELECT ime FROM cf_čšž;"), "Čebelica Žužek đ");
    const std::string message = FailureOf("SELECT * FROM cf_manjka_čšž");
    EXPECT_NE(message.find("cf_manjka_čšž"), std::string::npos) << message;
}

// A server that takes the connection and never answers: CONNECT TIMEOUT bounds the connect, and
// "Prekliči" gives it up once the driver has connected, whether the driver can give it up itself
// or not (MariaDB's bounds only the TCP connect, not the server's greeting). The database then
// connects where it is told. The bound is the limit, the layer's grace of two seconds beyond it,
// and room for a loaded machine; a call not ended within it is cancelled, and the case fails.
TEST_P(ServerDriverSuite, AConnectToAServerThatNeverAnswersIsGivenUpOnTimeAndOnCancel) {
    const TSilentListener silent;
    bool ended = false;
    const auto endsWithin = [&ended](TRunningCall& call) {
        ended = call.WaitEnded(Bound(10s));
        if (!ended)
            call.Cancel();
        call.WaitEnded();
    };
    UseServerAt(silent.Port(), "CONNECT TIMEOUT = 1\n");
    SetWaitHook(endsWithin);
    const std::string timedOut = FailureOf("SELECT 1");
    EXPECT_TRUE(ended) << timedOut;
    // In the layer's words, or in libpq's where psqlODBC keeps the login timeout itself.
    EXPECT_TRUE(timedOut.starts_with("The server did not answer within 1 second, so the "
                                     "connection attempt was given up") ||
                timedOut.ends_with("timeout expired"))
        << timedOut;
    EXPECT_FALSE(db.Connected());

    UseServerAt(silent.Port(), "CONNECT TIMEOUT = 3600\n");
    bool knocked = false;
    SetWaitHook([&](TRunningCall& call) {
        knocked = silent.Knocked(Bound(10s));
        call.Cancel();
        endsWithin(call);
    });
    const EDatabaseError cancelled = ErrorOf([&] { Exec("SELECT 1"); });
    SetWaitHook(nullptr);
    EXPECT_TRUE(knocked);
    EXPECT_TRUE(ended) << cancelled.Message();
    EXPECT_EQ(cancelled.Kind(), TFailureKind::Cancelled) << cancelled.Message();
    EXPECT_NE(cancelled.Message().find("no connection was made"), std::string::npos)
        << cancelled.Message();
    EXPECT_FALSE(db.Connected());

    WriteAliases("[WAY]\n" + Way().Keys(home));
    Use("WAY");
    Password = Way().Password();
    EXPECT_EQ(Value("SELECT 'here'"), "here");
}

// The server ends the session (an administrator's kill, a failover): the command that finds it
// fails saying so, is not sent again, and the next command connects again and runs.
TEST_P(ServerDriverSuite, ASessionTheServerEndsFailsItsCommandAndTheNextOneRuns) {
    Exec("DROP TABLE IF EXISTS cf_l; CREATE TABLE cf_l (x INT)");
    EndSession();
    const EDatabaseError error = ErrorOf([&] { Exec("INSERT INTO cf_l VALUES (1)"); });
    EXPECT_EQ(error.Kind(), TFailureKind::LostConnection) << error.Message();
    EXPECT_EQ(Exec("INSERT INTO cf_l VALUES (2)"), 1) << error.Message();
    EXPECT_EQ(Client("SELECT x FROM cf_l;"), "2") << error.Message();
}
