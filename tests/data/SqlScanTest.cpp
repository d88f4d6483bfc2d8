/*
 * Checks how SQL scripts are counted, searched for parameters and cut into statements under each
 * dialect. The table rows go through both ScanSql and SplitStatements, whose counts have to agree.
 * One table of common rows runs against the two built-in dialects, and the others hold what sets a
 * dialect apart, above all which semicolons end nothing. For SQLite triggers the expected counts
 * are also held against the SQLite library itself, so that the table is not the only witness.
 */
#include "SqlScan.h"
#include "odbc/OdbcEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
struct TScanCase {
    std::string sql;
    // Blanks, comments and lone semicolons make no statement, so ";;" counts 0.
    int statements;
    // In the order of the text; a named parameter comes without its colon, a bare ? as itself.
    std::vector<std::string> params;
};

void ExpectScans(const std::vector<TScanCase>& cases, const TSqlDialect& dialect) {
    for (const auto& c : cases) {
        const TSqlScan scan = ScanSql(c.sql, dialect);
        EXPECT_EQ(scan.Statements, c.statements) << c.sql;
        EXPECT_EQ(scan.Params, c.params) << c.sql;
        // The count the progress shows is that of the statements the driver runs.
        EXPECT_EQ(SplitStatements(c.sql, dialect).size(), static_cast<std::size_t>(c.statements))
            << c.sql;
    }
}

// What every dialect of the built-in drivers agrees on.
const std::vector<TScanCase> kCommonCases = {
    {"", 0, {}},
    {"  \n\t ;; ", 0, {}},
    {"-- only a comment\n/* and\nanother */", 0, {}},
    {"select 1", 1, {}},
    {"select * from t where id = :id and name = :Name_2", 1, {"id", "Name_2"}},
    {"select '12:30', \"a:b\" from t", 1, {}},
    {"select 'it''s :not' from t", 1, {}},
    {"select x::int, '1'::text", 1, {}},
    {"select 1 -- where :a\n", 1, {}},
    {"select /* :a */ 2", 1, {}},
    {"select :1, :_a, :$b", 1, {"_a"}}, // a name never starts with a digit
    {"select a : b", 1, {}},
    {"select :šifra", 1, {"šifra"}},
    {"'unterminated :x", 1, {}},
    {"select 1 -- :a\nwhere :b", 1, {"b"}},
    {"select 1; select ';' ; -- x;\n;", 2, {}},
    {"create rule r as on insert to t do (insert into a values (1); delete from b); select 1",
     2,
     {}},
};
} // namespace

TEST(ScanSql, SqliteQuotesNamesInBracketsAndBackticks) {
    // In the shared rows a semicolon inside parentheses ends nothing, so the create rule with two
    // statements in its list, followed by a select, counts 2.
    ExpectScans(kCommonCases, SqliteDialect());
    ExpectScans({{"select [a:b], `c:d` from t", 1, {}},
                 {"select `it``s :x`", 1, {}},
                 {"select 'a\\' :x", 1, {"x"}},           // no backslash escapes
                 {"select /* a /* b */ :x */", 1, {"x"}}, // comments do not nest
                 {"select $$ :a $$", 1, {"a"}}},          // no dollar quoting
                SqliteDialect());
}

TEST(ScanSql, PostgresEscapesDollarQuotesAndNestedComments) {
    ExpectScans(kCommonCases, PostgresDialect());
    // In e'\\' the second backslash is the escaped one, so the quote after it closes the string
    // and :x is found. Neither $1 nor the dollars inside a$b$ open a dollar quote, or :c would be
    // lost. In the last row the subscript is closed before the semicolon, and the ] in the string
    // has no part in the count.
    ExpectScans({{"SELECT E'it\\'s 12:30'", 1, {}},
                 {"SELECT e'\\\\' || :x", 1, {"x"}},
                 {"SELECT 'a\\' :x", 1, {"x"}}, // a plain string takes no escapes
                 {"select /* a /* b */ :x */ 1", 1, {}},
                 {"create function f() returns int as $$ select :a $$ language sql", 1, {}},
                 {"do $body$ begin x := :y; end $body$; select :z", 2, {"z"}},
                 {"select $1, a$b$ :c", 1, {"c"}},
                 {"select (array[10,20,30])[1:2]", 1, {}},
                 {"select a[i:j], a[:j], a[i:], a[b[i]:c] :d", 1, {"d"}},
                 {"select a[\n:i\n]; select ']' || :x", 2, {"x"}}},
                PostgresDialect());
}

TEST(ScanSql, AnOdbcDialectRefusesQuestionMarkersAndSkipsHashComments) {
    // Backslashes escape in both kinds of quotes here: were they plain, :x and :b would show up as
    // parameters. A ? counts only as code, not in a string or a backticked name.
    ExpectScans({{"select 'it\\'s :x'", 1, {}},
                 {"select \"a\\\" :b\"", 1, {}},
                 {"select 1 # :c\n", 1, {}},
                 {"select * from t where a = ?", 1, {"?"}},
                 {"select '?' from `a?b`", 1, {}}},
                *OdbcEngine("MariaDB").Dialect);
    // The slice rule has to hold for this dialect too, or :2 and :j would be taken for something
    // other than bounds.
    ExpectScans({{"select (array[10,20,30])[1:2], a[i:j] from t where b = ?", 1, {"?"}}},
                *OdbcEngine("PostgreSQL").Dialect);
}

// As the server reads it: -- before anything but a blank or a control character is two minus
// signs; /*! and /*M! hold code, which ends at a semicolon inside as the mariadb client ends it.
TEST(ScanSql, MariaDbReadsDashCommentsAndCodeCommentsAsTheServerDoes) {
    ExpectScans({{"UPDATE t SET v = 100--1 WHERE id = :id", 1, {"id"}},
                 {"SELECT 5--1; SELECT 2", 2, {}},
                 {"SELECT 5-- :a\n; SELECT 5--\t:b\n; SELECT 5--", 3, {}},
                 {"/*!40101 INSERT INTO t VALUES (1),(2) */;", 1, {}},
                 {"/*!50610 SET @@default_storage_engine = 'InnoDB'*/;", 1, {}},
                 {"/*M!100000 SELECT :x */", 1, {"x"}},
                 {"/*!40101 SELECT 1; SELECT 2 */;", 2, {}},
                 {"/*!40101 */", 1, {}},
                 {"/* :a */ /*M :b */ -- :c", 0, {}}},
                *OdbcEngine("MariaDB").Dialect);
}

TEST(SplitStatements, FindsEachStatementWithItsLine) {
    const std::string sql = "insert into t values (1);\n"
                            "-- a comment; still none\n"
                            "insert into t values ('a;b');\n"
                            "create rule r as on insert to t do (insert into u values (1); "
                            "insert into u values (2));\n"
                            "  ;;\n"
                            "select 1";
    const auto statements = SplitStatements(sql, PostgresDialect());
    // Stops the test on a wrong count, since the checks below index four statements.
    ASSERT_EQ(statements.size(), 4u);
    const int lines[] = {1, 3, 4, 6};
    for (std::size_t i = 0; i < statements.size(); ++i)
        EXPECT_EQ(statements[i].Line, lines[i]) << i;
    EXPECT_EQ(sql.substr(statements[0].Begin, statements[0].End - statements[0].Begin),
              "insert into t values (1);");
    EXPECT_EQ(sql.substr(statements[3].Begin), "\nselect 1");
    EXPECT_TRUE(SplitStatements(" -- none\n;", SqliteDialect()).empty());
    // Closed tells whether a semicolon ended the statement; the last one runs to the end of the
    // text instead.
    EXPECT_TRUE(statements[2].Closed);
    EXPECT_FALSE(statements[3].Closed);
}

TEST(SplitStatements, DollarQuotedBodiesEndNothing) {
    const std::string sql = "create function f() returns int as $f$ select 1; $f$ language sql;\n"
                            "select f()";
    EXPECT_EQ(SplitStatements(sql, PostgresDialect()).size(), 2u);
    // SQLite knows no dollar quotes, so the semicolon inside the body cuts the function in two,
    // and the select makes 3.
    EXPECT_EQ(SplitStatements(sql, SqliteDialect()).size(), 3u);
}

// A compound body's semicolons end nothing; after its END the next semicolon ends the statement.
const std::vector<TScanCase> kTriggerCases = {
    {"create trigger t after insert on a begin insert into b values (new.x); end; select 1", 2, {}},
    {"CREATE TEMP TRIGGER IF NOT EXISTS t AFTER UPDATE ON a BEGIN\n"
     "  UPDATE b SET y = CASE WHEN y > 5 THEN 1 END;\n  DELETE FROM c;\nEND;\nSELECT 2",
     2,
     {}},
    {"create table w (begin int, end int); create view v as select begin from w; select 3", 3, {}},
    {"begin; insert into t values (1); end; commit", 4, {}},
    {"create trigger t after insert on a begin select :x; end", 1, {"x"}},
};

// SQLite's own parser, which cuts the text where the driver's statements end.
int SqliteStatements(const std::string& sql) {
    sqlite3* db = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Preparing a statement looks up its tables, so those that the trigger rows name have to exist
    // first.
    for (const char* schema :
         {"create table a(x)", "create table b(y)", "create table c(z)", "create table t(id)"})
        EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    int count = 0;
    for (const char* tail = sql.c_str(); *tail;) {
        sqlite3_stmt* statement = nullptr;
        // Prepares the first statement at tail and moves tail past it, until tail stands on the
        // closing NUL.
        if (sqlite3_prepare_v2(db, tail, -1, &statement, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
            // Leaves only the loop, so the database is still closed; a failed prepare hands out no
            // statement to finalize.
            break;
        }
        // SQLite gives a null statement for blanks and comments, which are not counted here
        // either.
        if (statement)
            ++count;
        sqlite3_step(statement); // later statements may need what this one makes
        // Has to come before the close, which SQLite refuses while a statement is still alive.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

TEST(SplitStatements, SqliteTriggerBodiesEndWhereSqlitesParserEndsThem) {
    // The END of a CASE must not pass for that of the body, nor may columns named begin and end
    // open or close one. Without a CREATE TRIGGER before it, begin is a statement of its own, so
    // begin; insert; end; commit counts 4.
    ExpectScans(kTriggerCases, SqliteDialect());
    ExpectScans(kTriggerCases, *OdbcEngine("SQLite").Dialect);
    for (const TScanCase& c : kTriggerCases) {
        // SQLite refuses parameters inside a trigger, so the row with :x would fail to prepare.
        if (c.params.empty()) {
            EXPECT_EQ(SqliteStatements(c.sql), c.statements) << c.sql;
        }
    }
}

TEST(SplitStatements, PostgresAtomicBodiesHoldTheirStatements) {
    // Only BEGIN ATOMIC opens a body: a bare BEGIN starts a transaction and ends at its semicolon,
    // which gives 4 in that row. The END of the CASE closes the CASE alone, and "begin" in quotes
    // is just a column.
    const std::vector<TScanCase> cases = {
        {"CREATE OR REPLACE FUNCTION two() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\n"
         "  SELECT CASE WHEN true THEN 2 END;\nEND;\nSELECT two()",
         2,
         {}},
        {"CREATE PROCEDURE p() LANGUAGE sql BEGIN ATOMIC INSERT INTO t VALUES (1); END; CALL p()",
         2,
         {}},
        {"CREATE TRIGGER t AFTER INSERT ON a FOR EACH ROW EXECUTE FUNCTION f(); SELECT 1", 2, {}},
        {"BEGIN; SELECT 1; END; SELECT 2", 4, {}},
        {"CREATE TABLE t (id int, \"begin\" int); SELECT 1", 2, {}},
    };
    ExpectScans(cases, PostgresDialect());
    ExpectScans(cases, *OdbcEngine("PostgreSQL").Dialect);
}

// Procedures, functions, triggers and events, their control blocks and labels, and blocks of
// their own, as the server delimits them.
TEST(SplitStatements, MariaDbCompoundStatementsKeepTheirBlocksWhole) {
    // END IF, END LOOP and their like close their own block, and the plain END the body. IF and
    // REPEAT followed by arguments are functions and open nothing; counting them as blocks would
    // swallow CALL p(3). A trigger or function whose body is a single statement ends at its first
    // semicolon. BEGIN NOT ATOMIC opens a block, while BEGIN before a semicolon starts a
    // transaction.
    ExpectScans(
        {{"CREATE DEFINER=`root`@`localhost` PROCEDURE p(n INT)\nBEGIN\n"
          "  DECLARE i INT DEFAULT 0;\n  l: LOOP\n    SET i = i + 1;\n"
          "    IF i > n THEN LEAVE l; ELSEIF i = 2 THEN SET i = i + 1; END IF;\n"
          "  END LOOP l;\n  WHILE i < 9 DO SET i = i + 1; END WHILE;\n"
          "  REPEAT SET i = i + 1; UNTIL i > 10 END REPEAT;\n"
          "  CASE i WHEN 11 THEN SELECT 1; ELSE SELECT IF(i > 1, REPEAT('x', 2), 'y'); END CASE;\n"
          "END;\nCALL p(3)",
          2,
          {}},
         {"CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW BEGIN IF NEW.x > 1 THEN SET NEW.x = 1; "
          "END IF; END; INSERT INTO a VALUES (2)",
          2,
          {}},
         {"CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW SET NEW.x = 1; SELECT 1", 2, {}},
         {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM a; DELETE FROM b; END; "
          "SELECT 1",
          2,
          {}},
         {"CREATE FUNCTION f() RETURNS INT RETURN (SELECT 1); SELECT f()", 2, {}},
         {"BEGIN NOT ATOMIC DECLARE x INT DEFAULT 1; SELECT x; END; SELECT 2", 2, {}},
         {"BEGIN; INSERT INTO a VALUES (1); COMMIT", 3, {}},
         {"CREATE TABLE t (event INT, begin INT); SELECT IF(1, 2, 3); SELECT 4", 3, {}}},
        *OdbcEngine("MariaDB").Dialect);
}
