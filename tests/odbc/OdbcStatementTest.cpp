#include "OdbcQueryFixture.h"

#include "CancelSignal.h"
#include "RunningCall.h"
#include "ScriptRunner.h"
#include "SqlScan.h"
#include "Watchdog.h"
#include "odbc/OdbcDriver.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {
using OdbcStatement = OdbcQuery;

// On MARIADB1 a text is split into statements, each a call of its own; the server is killed, as
// in a crash, once statement `killAt` has started, and started again.
class OdbcLostServer : public OdbcQuery {
protected:
    std::string FailureWhenKilledAt(int killAt, const std::string& sql) {
        SetWaitHook([&](TRunningCall& call) {
            bool killed = false;
            while (!call.WaitEnded(std::chrono::milliseconds(10)))
                if (!killed && call.Progress().Statement == killAt) {
                    MariaDb().Kill();
                    killed = true;
                }
        });
        const std::string message = ErrorOf([&] { Exec(sql); }).Message();
        SetWaitHook(nullptr);
        EXPECT_FALSE(db.Connected());
        MariaDb().Start();
        return message;
    }
};
} // namespace

// A script in sqlcmd's shape: each batch goes as a text of its own, "GO 3" three times, and a
// failure counts its statement and line across the batches.
TEST_F(OdbcStatement, BatchesClosedByGoRunInTurnOnEveryEngine) {
    const std::string script = "CREATE TEMPORARY TABLE g (id INTEGER)\nGO\n"
                               "INSERT INTO g VALUES (1);\nINSERT INTO g VALUES (2)\n  go 3  \n"
                               "-- now all\nUPDATE g SET id = id + 10\nGO\n";
    for (const std::string& alias : Engines()) {
        Use(alias);
        EXPECT_EQ(Exec(script), 12) << alias;
        EXPECT_EQ(Value("SELECT count(*) FROM g WHERE id > 10"), "6") << alias;
        const EDatabaseError error =
            ErrorOf([&] { Exec("SELECT 1\nGO\nSELECT 2;\nSELECT * FROM nosuch;\nGO\n"); });
        // A batch the engine takes whole does not tell which of its statements failed.
        EXPECT_TRUE(alias == "MARIADB" ||
                    error.Message().ends_with(
                        "Statement 3, on line 4, failed; of the 2 statements before it, the "
                        "first one was committed; the last one was carried out"))
            << alias << ": " << error.Message();
        EXPECT_NE(error.Message().find("nosuch"), std::string::npos) << alias;
    }
}

TEST_F(OdbcStatement, MariaDbWithItsMultiStatementOptionTakesTheTextAsOneBatch) {
    // A compound statement holds semicolons that only the server can place: it runs only when
    // the text reaches the server whole.
    Use("MARIADB");
    Exec("CREATE TEMPORARY TABLE t (id INTEGER)");
    EXPECT_EQ(Exec("CREATE PROCEDURE fill() BEGIN INSERT INTO t VALUES (1); "
                   "INSERT INTO t VALUES (2); END;\nCALL fill(); DROP PROCEDURE fill"),
              2);
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "2");
}

// Where the layer splits the text, a compound statement still goes whole: a trigger's or a
// procedure's semicolons end none of it. (A text sent as one batch, MariaDB with its
// multi-statement option, is cut by the driver, not here.)
TEST_F(OdbcStatement, CompoundStatementsGoWholeWhereTheLayerSplitsTheText) {
    Use("SQLITEODBC");
    EXPECT_EQ(Exec("create table a(x); create table b(y);\n"
                   "create trigger tr after insert on a begin\n"
                   "  insert into b values (new.x);\n"
                   "  update b set y = case when y > 5 then y * 10 else y end;\n"
                   "end;\ninsert into a values (7)"),
              1);
    EXPECT_EQ(Value("select group_concat(y) from b"), "70");
    Use("MARIADB1");
    Exec("CREATE OR REPLACE TABLE tc (id INTEGER, name VARCHAR(20));\n"
         "CREATE OR REPLACE TRIGGER upper_odd BEFORE INSERT ON tc FOR EACH ROW\n"
         "BEGIN\n  IF NEW.name = 'odd' THEN SET NEW.name = 'ODD'; END IF;\nEND;\n"
         "CREATE OR REPLACE PROCEDURE fill(n INT)\nBEGIN\n"
         "  DECLARE i INT DEFAULT 0;\n  DECLARE kind VARCHAR(10);\n"
         "  numbers: LOOP\n    SET i = i + 1;\n"
         "    IF i > n THEN LEAVE numbers;\n"
         "    ELSEIF MOD(i, 2) = 0 THEN SET kind = 'even';\n"
         "    ELSE SET kind = 'odd';\n    END IF;\n"
         "    CASE kind WHEN 'even' THEN INSERT INTO tc VALUES (i, CONCAT(kind, ';'));\n"
         "    ELSE BEGIN INSERT INTO tc VALUES (i, IF(i = 1, 'first', kind)); END;\n"
         "    END CASE;\n  END LOOP numbers;\n"
         "  WHILE i < n + 3 DO SET i = i + 1; END WHILE;\n"
         "  REPEAT SET i = i + 1; UNTIL i >= n + 5 END REPEAT;\n"
         "  INSERT INTO tc VALUES (i, REPEAT('x', 2));\nEND;\n"
         "CALL fill(4);\n"
         "BEGIN NOT ATOMIC DECLARE x INT DEFAULT 10; INSERT INTO tc VALUES (x, 'own'); END;\n"
         "DROP PROCEDURE fill");
    EXPECT_EQ(Value("SELECT group_concat(id, name ORDER BY id) FROM tc"),
              "1first,2even;,3ODD,4even;,9xx,10own");
    Exec("DROP TABLE tc");
}

// MariaDB places a syntax error by the statement's own line and the text from there on; the
// failure points at that place in the whole text and shows its line, as the other engines do.
TEST_F(OdbcStatement, MariaDbsSyntaxErrorIsPlacedInTheWholeText) {
    Use("MARIADB1");
    const std::string sql = "SELECT 1;\nSELECT 2;\nSELECT *\n  FORM t";
    for (const bool open : {false, true}) {
        const EDatabaseError error = ErrorOf([&] {
            if (open)
                Open(sql);
            else
                Exec(sql);
        });
        const std::string& message = error.Message();
        EXPECT_NE(message.find("near 'FORM t' at line 2"), std::string::npos) << message;
        EXPECT_NE(message.find("\nLINE 4:   FORM t\n          ^\n"), std::string::npos) << message;
        EXPECT_NE(message.find("\nStatement 3, on line 3, failed; "), std::string::npos) << message;
        EXPECT_EQ(error.Position(), sql.find("FORM t")) << message;
    }
}

// A statement goes as it was written, its comments included, without the semicolon that ends it;
// the server shows the text it got. SQLite's driver reads a ? or a ; inside a comment as code, so
// the comments around a statement stay away from it.
TEST_F(OdbcStatement, AStatementGoesWithItsCommentsButWithoutItsSemicolon) {
    const std::string mariaQuery = "/* lead */ SELECT info FROM information_schema.processlist "
                                   "WHERE id = connection_id() -- tail\n/* tail */";
    const struct {
        std::vector<std::string> aliases;
        std::string sql;
        std::string value;
    } cases[] = {
        {Engines(), "SELECT 'a' -- tail;\n; -- after", "a"},
        {Engines(), "SELECT 1; -- why? ;\nSELECT 'b' /* tail; ? */;", "b"},
        {{"MARIADB", "MARIADB1"}, "SELECT 1;" + mariaQuery + ";", mariaQuery},
        {{"MARIADB", "MARIADB1"}, mariaQuery, mariaQuery},
        {{"PGODBC"},
         "SELECT 1;\n-- lead\nSELECT current_query() -- tail\n;",
         "\n-- lead\nSELECT current_query() -- tail\n"},
    };
    for (const auto& c : cases)
        for (const std::string& alias : c.aliases) {
            SCOPED_TRACE(alias + ": " + c.sql);
            Use(alias);
            EXPECT_EQ(Value(c.sql), c.value);
        }
}

// MariaDB reads -- as a comment only before a blank or a control character: 5--1 is 5 - -1, as
// the mariadb client also computes it.
TEST_F(OdbcStatement, MariaDbTakesADoubleDashBeforeADigitForTwoMinusSigns) {
    const struct {
        std::string sql;
        std::string value;
    } cases[] = {
        {"SELECT 5--1", "6"},
        {"SELECT 5---1", "4"},
        {"SELECT 5 -- 1\n- 1", "4"},
        {"SELECT 5--\t1\n", "5"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        MariaDb().Sql("CREATE OR REPLACE TABLE vedrun.client" + std::to_string(i) + " AS " +
                      cases[i].sql + "\n;");
    for (const std::string alias : {"MARIADB", "MARIADB1"}) {
        Use(alias);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(Value("SELECT * FROM client" + std::to_string(i)), cases[i].value)
                << "the client's answer to " << cases[i].sql;
            EXPECT_EQ(Value(cases[i].sql), cases[i].value) << alias << ": " << cases[i].sql;
        }
        Exec("CREATE TEMPORARY TABLE t (id INTEGER, v INTEGER)");
        Exec("INSERT INTO t VALUES (1, 1), (2, 2), (3, 3)");
        EXPECT_EQ(Exec("UPDATE t SET v = 100--1 WHERE id = 1"), 1) << alias;
        EXPECT_EQ(Value("SELECT group_concat(v ORDER BY id) FROM t"), "101,2,3") << alias;
    }
}

// The server runs what /*! … */ and /*M! … */ hold, so a statement made of one goes to it.
TEST_F(OdbcStatement, MariaDbRunsTheCodeOfItsCodeComments) {
    for (const std::string alias : {"MARIADB", "MARIADB1"}) {
        Use(alias);
        Exec("CREATE TEMPORARY TABLE t (id INTEGER)");
        EXPECT_EQ(Exec("/*!40101 INSERT INTO t VALUES (1),(2) */;"), 2) << alias;
        EXPECT_EQ(Exec("/*M!100000 INSERT INTO t VALUES (3) */"), 1) << alias;
        EXPECT_EQ(Value("SELECT group_concat(id ORDER BY id) FROM t"), "1,2,3") << alias;
        Exec("/*!50610 SET @@default_storage_engine = 'MyISAM'*/;");
        EXPECT_EQ(Value("SELECT @@default_storage_engine"), "MyISAM") << alias;
    }
}

// MariaDB's driver reports no result set for a statement made only of code comments and leaves
// the rows the server sends unread; the next statement then crashes the program. "Open" refuses
// such a statement, and "Start" one that may return rows, before any of the text is sent. A
// connection of the driver's own runs in a forked process, so a crash shows as one (the fixture's
// call thread does not survive a fork).
TEST_F(OdbcStatement, MariaDbRefusesAStatementWhollyInsideCodeCommentsThatMayHideRows) {
    const auto refusal = [](const std::string& verb, const std::string& statement) {
        return "The ODBC driver leaves the rows of a statement written wholly inside /*! */ "
               "unread and fails on the statement after it; to " +
               verb + " " + statement + ", write it without the /*! */";
    };
    const auto survives = [&](const std::string& connect) {
        const TAliasDef alias{"MARIADB", "ODBC", {{"CONNECT", connect}, {"USER NAME", "drovik"}}};
        const std::unique_ptr<TDriverConnection> connection =
            TOdbcDriver().Connect(alias, "drovik", MariaDbPassword(), TCancelSignal());
        // The layer's runner, as a call runs a text.
        const auto run = [&](const std::string& sql) {
            return ExecuteScript(*connection, sql, ScanSql(sql, connection->Dialect()).Parts);
        };
        const auto open = [&](const std::string& sql) {
            return OpenScript(*connection, sql, ScanSql(sql, connection->Dialect()).Parts);
        };
        run("CREATE TEMPORARY TABLE t (id INTEGER)");
        const std::string refused[] = {
            ErrorOf([&] { open("/*!40101 SELECT 7 */ ;"); }).Message(),
            ErrorOf([&] { open("INSERT INTO t VALUES (1);/*!40101 SELECT 7 */ "); }).Message(),
            ErrorOf([&] { run("INSERT INTO t VALUES (1);\n/*!40101 (SELECT 7) */"); }).Message(),
        };
        const std::string expected[] = {refusal("open", "/*!40101 SELECT 7 */ "),
                                        refusal("open", "/*!40101 SELECT 7 */ "),
                                        refusal("run", "\n/*!40101 (SELECT 7) */")};
        for (int i = 0; i < 3; ++i)
            if (refused[i] != expected[i]) {
                std::cerr << refused[i] << '\n';
                return false;
            }
        // Nothing of a refused text ran, and the connection goes on.
        return run("/*!40101 DELETE FROM t */") == 0;
    };
    EXPECT_EXIT(
        std::_Exit(
            survives(MariaDbConnect()) && survives(MariaDbConnect() + ";OPTION=67108864") ? 0 : 1),
        testing::ExitedWithCode(0), "");
}

TEST_F(OdbcStatement, ALostServerLeavesTheAliasNotConnectedAndTheNextCommandLogsInAgain) {
    Use("MARIADB");
    EXPECT_EQ(Value("SELECT 'before'"), "before");
    MariaDb().Kill();
    const EDatabaseError error = ErrorOf([&] { Exec("DO 1"); });
    // The driver names the failure as it likes (SQLSTATE 08S01, or none); the layer knows it.
    EXPECT_EQ(error.Kind(), TFailureKind::LostConnection)
        << error.EngineCode() << ": " << error.Message();
    EXPECT_TRUE(error.Message().ends_with("\nNaslednji ukaz se znova poveže z MARIADB."))
        << error.Message();
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(db.AwaitsLogin());
    MariaDb().Start();
    EXPECT_EQ(Value("SELECT 'back'"), "back");
    EXPECT_EQ(logins.size(), 2u);
    EXPECT_FALSE(db.AwaitsLogin());
}

// In autocommit those before the loss hold, and the runner, which saw no transaction opened,
// says so.
TEST_F(OdbcLostServer, AServerLostPartWayKeepsWhatAutocommitCommitted) {
    Use("MARIADB1");
    Exec("DROP TABLE IF EXISTS lost; CREATE TABLE lost (x INTEGER)");
    const std::string message = FailureWhenKilledAt(
        3, "INSERT INTO lost VALUES (1);\nINSERT INTO lost VALUES (2);\nSELECT SLEEP(60);\n"
           "INSERT INTO lost VALUES (4)");
    EXPECT_TRUE(message.ends_with("\nStatement 3, on line 3, failed; the connection to the "
                                  "database was lost: the 2 statements before it were "
                                  "committed; what became of it is unknown\nNaslednji ukaz se "
                                  "znova poveže z MARIADB1."))
        << message;
    // The client fails on the signal unless the table holds exactly the first two rows.
    EXPECT_NO_THROW(MariaDb().Sql("DELIMITER //\nBEGIN NOT ATOMIC IF (SELECT group_concat(x ORDER "
                                  "BY x) FROM vedrun.lost) <> '1,2' THEN SIGNAL SQLSTATE '45000'; "
                                  "END IF; END//"));
}

// A transaction the text opened suspends autocommit: the server ends it unseen, and the message
// claims no commit.
TEST_F(OdbcLostServer, AServerLostInATransactionTheTextOpenedClaimsNoCommit) {
    Use("MARIADB1");
    Exec("DROP TABLE IF EXISTS lost; CREATE TABLE lost (x INTEGER) ENGINE=InnoDB");
    const std::string message = FailureWhenKilledAt(
        3, "START TRANSACTION;\nINSERT INTO lost VALUES (1);\nSELECT SLEEP(60)");
    EXPECT_EQ(message.find("were committed"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("unless the text opened a transaction itself; what became of it "
                                  "and of such a transaction is unknown\nNaslednji ukaz se znova "
                                  "poveže z MARIADB1."))
        << message;
    // The client fails on the signal unless the table is empty.
    EXPECT_NO_THROW(MariaDb().Sql("DELIMITER //\nBEGIN NOT ATOMIC IF (SELECT count(*) FROM "
                                  "vedrun.lost) <> 0 THEN SIGNAL SQLSTATE '45000'; END IF; END//"));
}

TEST_F(OdbcStatement, CancelFromAnotherThreadStopsTheRunningStatement) {
    Use("MARIADB");
    db.Open();
    std::jthread canceller([&](std::stop_token stop) {
        while (!stop.stop_requested()) { // a cancel with nothing running does nothing: ask again
            db.Connection().Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const EDatabaseError error = ErrorOf([&] { Value("SELECT SLEEP(120)"); });
    canceller.request_stop();
    canceller.join();
    EXPECT_NE(error.Message().find("interrupted"), std::string::npos) << error.Message();
    EXPECT_EQ(error.Kind(), TFailureKind::Engine) << error.Message(); // not through "Prekliči"
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Value("SELECT 'next'"), "next");
}

// Split into statements, a script says which one runs, and stops there when cancelled.
TEST_F(OdbcStatement, AScriptReportsItsStatementsAndACancelStopsItThere) {
    Use("MARIADB1");
    Exec("CREATE TEMPORARY TABLE k (x INTEGER)");
    TStatementProgress seen;
    SetWaitHook([&](TRunningCall& call) {
        while (!call.WaitEnded(std::chrono::milliseconds(20))) {
            seen = call.Progress();
            if (seen.Statement == 2)
                call.Cancel();
        }
    });
    const EDatabaseError error = ErrorOf(
        [&] { Exec("INSERT INTO k VALUES (1);\nSELECT SLEEP(120);\nINSERT INTO k VALUES (3)"); });
    SetWaitHook(nullptr);
    EXPECT_EQ(seen.Statement, 2);
    EXPECT_EQ(seen.Statements, 3);
    EXPECT_EQ(error.Kind(), TFailureKind::Cancelled) << error.Message();
    EXPECT_EQ(Value("SELECT group_concat(x) FROM k"), "1");
}

// Where each connection leads, as its driver names server and database, with the port the
// string gives: the server and database the aliases give, a file's path once. A USE follows.
TEST_F(OdbcStatement, ThePlaceIsTheServerAndDatabaseTheDriverNames) {
    const std::string maria = "127.0.0.1:" + std::to_string(MariaDb().Port());
    const struct {
        std::string alias;
        std::string server;
    } cases[] = {
        {"MARIADB", maria + "/vedrun"},
        {"MARIADB1", maria + "/vedrun"},
        {"PGODBC", "127.0.0.1:" + std::to_string(Cluster().Port()) + "/vedrun"},
        {"SQLITEODBC", (home / "odbc.sqlite").string()},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        Value("SELECT 1");
        EXPECT_EQ(db.Place().Server, c.server) << c.alias;
        EXPECT_FALSE(db.Place().ReadOnly) << c.alias;
    }
    MariaDb().Query(
        "CREATE DATABASE IF NOT EXISTS drugje; GRANT ALL ON drugje.* TO drovik@'127.0.0.1';");
    Use("MARIADB1");
    Exec("USE drugje");
    EXPECT_EQ(db.Place().Server, maria + "/drugje");
    EXPECT_EQ(Value("SELECT DATABASE()"), "drugje");
}

// What a driver reports beside a statement that succeeded reaches the messages, with the
// statement it came from.
TEST_F(OdbcStatement, ANoticeThroughTheDriverReachesTheMessages) {
    std::vector<TServerMessage> messages;
    db.OnMessages = [&](const std::vector<TServerMessage>& more) {
        messages.insert(messages.end(), more.begin(), more.end());
    };
    Use("PGODBC");
    Exec("SELECT 1; DO $$ BEGIN RAISE NOTICE 'štejem %', 3; END $$");
    db.OnMessages = nullptr;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Statement, 2);
    EXPECT_NE(messages[0].Text.find("štejem 3"), std::string::npos) << messages[0].Text;
}

// MariaDB's driver cancels a statement by a connection of its own that kills it, which a server
// that stopped answering never lets through: the cancel goes on a thread of its own, so the
// waiting thread (the window's) goes on at once, and the statement ends once the server is back.
TEST_F(OdbcStatement, ACancelTheServerCannotTakeLeavesTheWaitingThreadFree) {
    Use("MARIADB1");
    Exec("SELECT 1");
    bool waiterFree = false;
    SetWaitHook([&](TRunningCall& call) {
        while (MariaDb().Query("SELECT count(*) FROM information_schema.processlist WHERE info = "
                               "'SELECT sleep(3600)'") != "1\n")
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        MariaDb().Freeze();
        {
            const TWatchdog watchdog(std::chrono::seconds(20), [] { MariaDb().Thaw(); });
            call.Cancel();
            waiterFree = true;
        }
        MariaDb().Thaw();
        call.WaitEnded();
    });
    const EDatabaseError error = ErrorOf([&] { Exec("SELECT sleep(3600)"); });
    SetWaitHook(nullptr);
    EXPECT_TRUE(waiterFree);
    EXPECT_EQ(error.Kind(), TFailureKind::Cancelled) << error.Message();
    EXPECT_EQ(Value("SELECT 2"), "2");
}
