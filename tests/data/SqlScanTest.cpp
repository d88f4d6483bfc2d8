#include "SqlScan.h"
#include "odbc/OdbcEngine.h"

#include <gtest/gtest.h>

namespace {
struct TScanCase {
    std::string sql;
    int statements;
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
    ExpectScans({{"select 'it\\'s :x'", 1, {}},
                 {"select \"a\\\" :b\"", 1, {}},
                 {"select 1 # :c\n", 1, {}},
                 {"select * from t where a = ?", 1, {"?"}},
                 {"select '?' from `a?b`", 1, {}}},
                *OdbcEngine("MariaDB").Dialect);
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
    ASSERT_EQ(statements.size(), 4u);
    const int lines[] = {1, 3, 4, 6};
    for (std::size_t i = 0; i < statements.size(); ++i)
        EXPECT_EQ(statements[i].Line, lines[i]) << i;
    EXPECT_EQ(sql.substr(statements[0].Begin, statements[0].End - statements[0].Begin),
              "insert into t values (1);");
    EXPECT_EQ(sql.substr(statements[3].Begin), "\nselect 1");
    EXPECT_TRUE(SplitStatements(" -- none\n;", SqliteDialect()).empty());
    EXPECT_TRUE(statements[2].Closed);
    EXPECT_FALSE(statements[3].Closed);
}

TEST(SplitStatements, DollarQuotedBodiesEndNothing) {
    const std::string sql = "create function f() returns int as $f$ select 1; $f$ language sql;\n"
                            "select f()";
    EXPECT_EQ(SplitStatements(sql, PostgresDialect()).size(), 2u);
    EXPECT_EQ(SplitStatements(sql, SqliteDialect()).size(), 3u);
}
