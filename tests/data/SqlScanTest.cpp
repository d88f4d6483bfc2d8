#include "SqlScan.h"

#include <gtest/gtest.h>

TEST(ScanSql, FindsParametersOutsideQuotesAndComments) {
    const struct {
        std::string sql;
        bool hasStatement;
        std::vector<std::string> params;
    } cases[] = {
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
        {"create function f() returns int as $$ select :a $$ language sql", true, {}},
        {"do $body$ begin x := :y; end $body$; select :z", true, {"z"}},
        {"select $1, a$b$ :c", true, {"c"}},
    };
    for (const auto& c : cases) {
        const TSqlScan scan = ScanSql(c.sql);
        EXPECT_EQ(scan.HasStatement, c.hasStatement) << c.sql;
        EXPECT_EQ(scan.Params, c.params) << c.sql;
    }
}
