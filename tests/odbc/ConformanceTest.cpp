// What every driver must do, written once and run on every way VEDRUN reaches an engine: SQLite,
// PostgreSQL and MariaDB through their own libraries, and through ODBC MariaDB (with its
// multi-statement option and without), PostgreSQL and SQLite. What the engine kept comes from its
// own client.

#include "DatabaseError.h"
#include "OdbcQueryFixture.h"
#include "RunningCall.h"
#include "ServerTools.h"
#include "SilentListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace {
enum class TEngine { Sqlite, Postgres, MariaDb };

struct TWay {
    const char* Alias;
    TEngine Engine;
    // A failure rolls back what the text did before it: PostgreSQL runs a text of several
    // statements as one transaction; the others commit each statement on its own.
    bool TextIsOneTransaction;
    // A ? marks a parameter: ODBC's marker, and SQLite's own.
    bool QuestionMarkers;
};

const TWay kWays[] = {
    {"SQLITE", TEngine::Sqlite, false, true},     {"PGTEST", TEngine::Postgres, true, false},
    {"MARIADB", TEngine::MariaDb, false, true},   {"MARIADB1", TEngine::MariaDb, false, true},
    {"PGODBC", TEngine::Postgres, false, true},   {"SQLITEODBC", TEngine::Sqlite, false, true},
    {"MARIADBC", TEngine::MariaDb, false, false},
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class Conformance : public OdbcQuery, public testing::WithParamInterface<TWay> {
protected:
    Conformance() {
        WriteAliases(NativeAliases());
        Use(GetParam().Alias);
    }

    std::string NativeAliases() const {
        return "[SQLITE]\nDRIVER = SQLITE\nPATH = " + (home / "native.sqlite").string() +
               "\nCREATE = YES\n[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " +
               Cluster().ConnectString("vedrun") + "\n";
    }

    // An alias of this way's driver to a server at the port, with its keys.
    void UseServerAt(int port, const std::string& keys) {
        const std::string at = std::to_string(port);
        const std::string odbc =
            GetParam().Engine == TEngine::MariaDb ? "MariaDB Unicode" : "PostgreSQL Unicode";
        const std::string native =
            GetParam().Alias == "PGTEST"s
                ? "DRIVER = POSTGRES\nCONNECT = host=127.0.0.1 port=" + at + " dbname=vedrun\n"
                : "DRIVER = MARIADB\nUSER NAME = drovik\nSERVER = 127.0.0.1:" + at +
                      "\nDATABASE = vedrun\n";
        WriteAliases(NativeAliases() + "[ELSEWHERE]\n" + keys +
                     (GetParam().Alias == "PGTEST"s || GetParam().Alias == "MARIADBC"s
                          ? native
                          : "DRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={" + odbc +
                                "};SERVER=127.0.0.1;PORT=" + at + ";DATABASE=vedrun\n"));
        Use("ELSEWHERE");
    }

    // The engine's own client's answer, its rows one per line.
    std::string Client(const std::string& sql) const {
        switch (GetParam().Engine) {
        case TEngine::Sqlite:
            return Trimmed(ToolOutput({"sqlite3", SqliteFile()}, home.Path(), sql));
        case TEngine::Postgres:
            return Trimmed(Cluster().Query("vedrun", sql));
        case TEngine::MariaDb:
            return Trimmed(MariaDb().Query("USE vedrun;\n" + sql));
        }
        return {};
    }

    std::string SqliteFile() const {
        return (home /
                (GetParam().Alias == std::string("SQLITE") ? "native.sqlite" : "odbc.sqlite"))
            .string();
    }

    // Whether the engine holds a table of that name, as its catalog says.
    bool HasTable(const std::string& name) const {
        switch (GetParam().Engine) {
        case TEngine::Sqlite:
            return Client("SELECT count(*) FROM sqlite_master WHERE name = '" + name + "';") == "1";
        case TEngine::Postgres:
            return Client("SELECT count(*) FROM pg_tables WHERE tablename = '" + name + "';") ==
                   "1";
        case TEngine::MariaDb:
            return Client("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                          "'vedrun' AND table_name = '" +
                          name + "';") == "1";
        }
        return false;
    }

    // The text in the engine's own dialect.
    const std::string& Dialect(const std::string& sqlite, const std::string& postgres,
                               const std::string& mariaDb) const {
        switch (GetParam().Engine) {
        case TEngine::Sqlite:
            return sqlite;
        case TEngine::Postgres:
            return postgres;
        case TEngine::MariaDb:
            return mariaDb;
        }
        return sqlite;
    }

    std::string FailureOf(const std::string& sql) {
        return ErrorOf([&] { Exec(sql); }).Message();
    }
};

std::string WayName(const testing::TestParamInfo<TWay>& info) {
    return info.param.Alias;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, Conformance, testing::ValuesIn(kWays), WayName);

// A query changes no rows; a text's count is the sum of its statements'.
TEST_P(Conformance, RowsChangedAreSummedOverTheStatementsOfTheText) {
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
    EXPECT_EQ(Client("SELECT count(*), sum(id) FROM cf_c;"), Dialect("3|6", "3|6", "3\t6"));
}

TEST_P(Conformance, TheFirstFailureStopsTheTextAndNamesItsStatementAndLine) {
    Exec("DROP TABLE IF EXISTS cf_f");
    const std::string message =
        FailureOf("CREATE TABLE cf_f (x INT);\nINSERT INTO cf_f VALUES (1);\n"
                  "INSERT INTO cf_nosuch VALUES (1);\nINSERT INTO cf_f VALUES (2)");
    EXPECT_NE(message.find("cf_nosuch"), std::string::npos) << message;
    EXPECT_NE(message.find("\nStatement 3, on line 3, failed; "), std::string::npos) << message;
    // The message says what the engine kept.
    if (GetParam().TextIsOneTransaction) {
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
TEST_P(Conformance, TheParameterCheckFollowsTheEnginesQuoting) {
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
        {TEngine::Postgres, "SELECT $$?:x$$", "", "?:x"},
        {TEngine::Postgres, "SELECT (ARRAY[10,20,30])[1:2]", "", "{10,20}"},
        {TEngine::Postgres, "SELECT '7'::int + 1", "", "8"},
        {TEngine::Postgres, "SELECT /* a /* b */ :x */ 'c'", "", "c"},
        {TEngine::Sqlite, "SELECT 1 AS \"?\", 2 AS [:x]", "", "1"},
    };
    for (const auto& c : cases) {
        if (c.engine && *c.engine != GetParam().Engine)
            continue;
        const std::string expected =
            c.refused.empty() ? c.value : "No value for parameter '" + c.refused + "'";
        EXPECT_EQ(c.refused.empty() ? Value(c.sql) : ErrorOf([&] { Open(c.sql); }).Message(),
                  expected)
            << c.sql;
    }
    // Else the engine's own syntax error, placed.
    EXPECT_EQ(
        ErrorOf([&] { Open("SELECT 1 WHERE 2 = ?"); }).Message(),
        GetParam().QuestionMarkers
            ? "No value for parameter '?'"
            : Dialect("", "syntax error at end of input",
                      "You have an error in your SQL syntax; check the manual that "
                      "corresponds to your MariaDB server version for the right syntax to "
                      "use near '?' at line 1") +
                  "\nLINE 1: SELECT 1 WHERE 2 = ?\n" +
                  Dialect("", "                            ^", "                           ^"));
}

TEST_P(Conformance, OpenShowsTheLastStatementsResult) {
    Open("SELECT 1; SELECT 'č;š' AS a /* ; */");
    ASSERT_EQ(FetchedRows().size(), 1U);
    EXPECT_EQ(FetchedRows()[0][0], "č;š");
}

TEST_P(Conformance, OpeningAStatementWithoutRowsCarriesItOutAndSaysSo) {
    Exec("DROP TABLE IF EXISTS cf_n");
    EXPECT_EQ(ErrorOf([&] { Open("CREATE TABLE cf_n (x INT)"); }).Message(),
              "The statement was carried out, but it returns no result set");
    EXPECT_TRUE(HasTable("cf_n"));
}

TEST_P(Conformance, ANulCharacterIsRefusedBeforeAnythingRuns) {
    Exec("DROP TABLE IF EXISTS cf_z");
    const std::string message = FailureOf("CREATE TABLE cf_z (x INT); SELECT 'a\0b'"s);
    EXPECT_NE(message.find("NUL character"), std::string::npos) << message;
    EXPECT_FALSE(HasTable("cf_z"));
}

// A trigger's body holds semicolons of its own; the text after it still runs.
TEST_P(Conformance, ACompoundBodyGoesWholeAndTheTextGoesOnAfterIt) {
    Exec("DROP TABLE IF EXISTS cf_a; DROP TABLE IF EXISTS cf_b");
    const std::string body =
        "INSERT INTO cf_b VALUES (NEW.x); INSERT INTO cf_b VALUES (NEW.x + 1);";
    Exec("CREATE TABLE cf_a (x INT); CREATE TABLE cf_b (y INT);\n" +
         Dialect(
             "CREATE TRIGGER cf_t AFTER INSERT ON cf_a BEGIN " + body + " END;",
             "CREATE OR REPLACE FUNCTION cf_t() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " +
                 body +
                 " RETURN NEW; END $$;\n"
                 "CREATE TRIGGER cf_t AFTER INSERT ON cf_a FOR EACH ROW EXECUTE FUNCTION cf_t();",
             "CREATE TRIGGER cf_t AFTER INSERT ON cf_a FOR EACH ROW BEGIN " + body + " END;") +
         "\nINSERT INTO cf_a VALUES (7)");
    EXPECT_EQ(Client("SELECT count(*), sum(y) FROM cf_b;"), Dialect("2|15", "2|15", "2\t15"));
}

TEST_P(Conformance, TwentyThousandStatementsRunAndAreCounted) {
    Exec("DROP TABLE IF EXISTS cf_m; CREATE TABLE cf_m (x INT PRIMARY KEY)");
    // In one transaction, as a load is run: SQLite would otherwise sync its file 20,000 times.
    std::string script = "BEGIN;\n";
    for (int i = 1; i <= 20000; ++i)
        script += "INSERT INTO cf_m VALUES (" + std::to_string(i) + ");\n";
    EXPECT_EQ(Exec(script + "COMMIT;\n"), 20000);
    EXPECT_EQ(Client("SELECT count(*), sum(x) FROM cf_m;"),
              Dialect("20000|200010000", "20000|200010000", "20000\t200010000"));
    // "Open" runs them all before the query it shows.
    std::string updates = "BEGIN;\n";
    for (int i = 1; i <= 20000; ++i)
        updates += "UPDATE cf_m SET x = -x WHERE x = " + std::to_string(i) + ";\n";
    Open(updates + "COMMIT;\nSELECT count(*), sum(x) FROM cf_m");
    ASSERT_EQ(FetchedRows().size(), 1U);
    EXPECT_EQ(FetchedRows()[0], (std::vector<std::string>{"20000", "-200010000"}));
}

TEST_P(Conformance, SlovenianLettersSurviveStatementsValuesAndMessages) {
    Exec("DROP TABLE IF EXISTS cf_čšž; CREATE TABLE cf_čšž (ime VARCHAR(20));\n"
         "INSERT INTO cf_čšž VALUES ('Čebelica Žužek đ')");
    EXPECT_EQ(Value("SELECT ime FROM cf_čšž"), "Čebelica Žužek đ");
    EXPECT_EQ(Client("SELECT ime FROM cf_čšž;"), "Čebelica Žužek đ");
    const std::string message = FailureOf("SELECT * FROM cf_manjka_čšž");
    EXPECT_NE(message.find("cf_manjka_čšž"), std::string::npos) << message;
}

// "Prekliči" while the script's second statement never ends: the engine stops it, the last
// statement never runs, the first stays where the engine commits each statement, and the message
// says the user cancelled.
TEST_P(Conformance, ACancelStopsTheStatementThatRunsAndTheScriptThere) {
    Exec("DROP TABLE IF EXISTS cf_k; CREATE TABLE cf_k (x INT)");
    SetWaitHook([](TRunningCall& call) {
        while (!call.WaitEnded(std::chrono::milliseconds(10)))
            if (call.Progress().Statement >= 2)
                call.Cancel();
    });
    const std::string message = FailureOf(
        "INSERT INTO cf_k VALUES (1);\n" +
        Dialect("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) "
                "FROM c",
                "SELECT pg_sleep(600)", "SELECT SLEEP(600)") +
        ";\nINSERT INTO cf_k VALUES (3)");
    SetWaitHook(nullptr);
    EXPECT_NE(message.find("cancelled by the user"), std::string::npos) << message;
    EXPECT_NE(message.find("\nStatement 2, on line 2, failed; "), std::string::npos) << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_k WHERE x = 3;"), "0") << message;
    EXPECT_EQ(Client("SELECT count(*) FROM cf_k WHERE x = 1;"),
              GetParam().TextIsOneTransaction ? "0" : "1")
        << message;
}

// A server that takes the connection and never answers: CONNECT TIMEOUT bounds the connect, and
// "Prekliči" gives it up, whether the driver can give it up itself or not (MariaDB's bounds only
// the TCP connect, not the server's greeting). The database then connects where it is told.
TEST_P(Conformance, AConnectToAServerThatNeverAnswersIsGivenUpOnTimeAndOnCancel) {
    if (GetParam().Engine == TEngine::Sqlite)
        GTEST_SKIP() << "a file has no server";
    using TClock = std::chrono::steady_clock;
    // The limit, the layer's grace of two seconds beyond it, and room for a loaded machine; a
    // connect that waits for ever would stop at the test's own time limit, much later.
    constexpr auto kBound = std::chrono::seconds(10);
    const TSilentListener silent;
    UseServerAt(silent.Port(), "CONNECT TIMEOUT = 1\n");
    auto started = TClock::now();
    const std::string timedOut = FailureOf("SELECT 1");
    EXPECT_LT(TClock::now() - started, kBound) << timedOut;
    // In the layer's words, or in libpq's where psqlODBC keeps the login timeout itself.
    EXPECT_TRUE(timedOut.starts_with("The server did not answer within 1 second, so the "
                                     "connection attempt was given up") ||
                timedOut.ends_with("timeout expired"))
        << timedOut;
    EXPECT_FALSE(db.Connected());

    UseServerAt(silent.Port(), "CONNECT TIMEOUT = 3600\n");
    SetWaitHook([](TRunningCall& call) {
        if (!call.WaitEnded(std::chrono::milliseconds(300)))
            call.Cancel();
        call.WaitEnded();
    });
    started = TClock::now();
    const std::string cancelled = FailureOf("SELECT 1");
    SetWaitHook(nullptr);
    EXPECT_LT(TClock::now() - started, kBound) << cancelled;
    EXPECT_NE(cancelled.find("cancelled by the user; no connection was made"), std::string::npos)
        << cancelled;
    EXPECT_FALSE(db.Connected());

    Use(GetParam().Alias);
    EXPECT_EQ(Value("SELECT 'here'"), "here");
}

// The server ends the session (an administrator's kill, a failover): the command that finds it
// fails saying so, is not sent again, and the next command connects again and runs.
TEST_P(Conformance, ASessionTheServerEndsFailsItsCommandAndTheNextOneRuns) {
    if (GetParam().Engine == TEngine::Sqlite)
        GTEST_SKIP() << "a file has no server";
    Exec("DROP TABLE IF EXISTS cf_l; CREATE TABLE cf_l (x INT)");
    const std::string session =
        Value(Dialect("", "SELECT pg_backend_pid()", "SELECT CONNECTION_ID()"));
    Client(Dialect("", "SELECT pg_terminate_backend(" + session + ");", "KILL " + session + ";"));
    const std::string message = FailureOf("INSERT INTO cf_l VALUES (1)");
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(Exec("INSERT INTO cf_l VALUES (2)"), 1) << message;
    EXPECT_EQ(Client("SELECT x FROM cf_l;"), "2") << message;
}
