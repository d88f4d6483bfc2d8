#include "SqlScan.h"

#include <gtest/gtest.h>

namespace {
struct TScanCase {
    std::string sql;
    bool hasStatement;
    std::vector<std::string> params;
};

void ExpectScans(const std::vector<TScanCase>& cases, const TSqlDialect& dialect) {
    for (const auto& c : cases) {
        const TSqlScan scan = ScanSql(c.sql, dialect);
        EXPECT_EQ(scan.HasStatement, c.hasStatement) << c.sql;
        EXPECT_EQ(scan.Params, c.params) << c.sql;
    }
}

// What every dialect of the built-in drivers agrees on.
const std::vector<TScanCase> kCommonCases = {
    {"", false, {}},
    {"  \n\t ;; ", false, {}},
    {"-- only a comment\n/* and\nanother */", false, {}},
    {"select 1", true, {}},
    {"select * from t where id = :id and name = :Name_2", true, {"id", "Name_2"}},
    {"select '12:30', \"a:b\" from t", true, {}},
    {"select 'it''s :not' from t", true, {}},
    {"select x::int, '1'::text", true, {}},
    {"select 1 -- where :a\n", true, {}},
    {"select /* :a */ 2", true, {}},
    {"select :1", true, {"1"}},
    {"select a : b", true, {}},
    {"select :šifra", true, {"šifra"}},
    {"'unterminated :x", true, {}},
    {"select 1 -- :a\nwhere :b", true, {"b"}},
};
} // namespace

TEST(ScanSql, SqliteQuotesNamesInBracketsAndBackticks) {
    ExpectScans(kCommonCases, SqliteDialect());
    ExpectScans({{"select [a:b], `c:d` from t", true, {}},
                 {"select `it``s :x`", true, {}},
                 {"select 'a\\' :x", true, {"x"}},           // no backslash escapes
                 {"select /* a /* b */ :x */", true, {"x"}}, // comments do not nest
                 {"select $$ :a $$", true, {"a"}}},          // no dollar quoting
                SqliteDialect());
}

TEST(ScanSql, PostgresEscapesDollarQuotesAndNestedComments) {
    ExpectScans(kCommonCases, PostgresDialect());
    ExpectScans({{"SELECT E'it\\'s 12:30'", true, {}},
                 {"SELECT e'\\\\' || :x", true, {"x"}},
                 {"SELECT 'a\\' :x", true, {"x"}}, // a plain string takes no escapes
                 {"select /* a /* b */ :x */ 1", true, {}},
                 {"create function f() returns int as $$ select :a $$ language sql", true, {}},
                 {"do $body$ begin x := :y; end $body$; select :z", true, {"z"}},
                 {"select $1, a$b$ :c", true, {"c"}},
                 {"select [a:b]", true, {"b"}}},
                PostgresDialect());
}

TEST(ScanSql, AnOdbcDialectRefusesQuestionMarkersAndSkipsHashComments) {
    const TSqlDialect mariaDb{.BackslashEscapes = true,
                              .HashComments = true,
                              .BacktickNames = true,
                              .QuestionMarkers = true};
    ExpectScans({{"select 'it\\'s :x'", true, {}},
                 {"select \"a\\\" :b\"", true, {}},
                 {"select 1 # :c\n", true, {}},
                 {"select * from t where a = ?", true, {"?"}},
                 {"select '?' from `a?b`", true, {}}},
                mariaDb);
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
}

TEST(SplitStatements, DollarQuotedBodiesEndNothing) {
    const std::string sql = "create function f() returns int as $f$ select 1; $f$ language sql;\n"
                            "select f()";
    EXPECT_EQ(SplitStatements(sql, PostgresDialect()).size(), 2u);
    EXPECT_EQ(SplitStatements(sql, SqliteDialect()).size(), 3u);
}
