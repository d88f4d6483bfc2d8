/*
 * Runs tables of SQL texts through RiskyStatements and compares the whole list it returns, so a
 * statement missed, added or out of order fails its case. An expected entry pairs the line a
 * statement starts on with its text. An empty list is a check too, as it pins what must not be
 * named. One table is read with the SQLite dialect, the other with the PostgreSQL one.
 */
#include "RiskyStatements.h"
#include "SqlDialect.h"

#include <gtest/gtest.h>

// What "Start" on a production alias names: rows changed without a WHERE of the statement's
// own, and every DROP and TRUNCATE; a WHERE only in a subquery, a string or a comment is none.
TEST(RiskyStatements, NameTheStatementsThatChangeRowsWithoutAWhereAndEveryDropAndTruncate) {
    // A plain EXPLAIN only shows the plan, so its delete is not named; EXPLAIN ANALYZE runs the
    // statement, so it is.
    const struct {
        const char* sql;
        std::vector<TRiskyStatement> risky;
    } cases[] = {
        {"select * from t", {}},
        {"delete from t where id = 1;\nupdate t set x = 1 where y = 2", {}},
        {"delete from t", {{1, "delete from t"}}},
        {"insert into t values (1);\n\n  UPDATE t SET x = 1;\nDrop table u",
         {{3, "UPDATE t SET x = 1;"}, {4, "Drop table u"}}},
        {"update t set x = (select y from u where u.id = t.id)",
         {{1, "update t set x = (select y from u where u.id = t.id)"}}},
        {"delete from t -- where id = 1\n", {{1, "delete from t -- where id = 1"}}},
        {"update t set s = 'where'", {{1, "update t set s = 'where'"}}},
        {"truncate t;\nselect 1", {{1, "truncate t;"}}},
        {"with old as (select id from t where x < 0) delete from t",
         {{1, "with old as (select id from t where x < 0) delete from t"}}},
        {"with old as (select id from t) delete from t where id in (select id from old)", {}},
        {"create trigger tr after insert on t begin delete from u; end;\nselect 1", {}},
        {"select 1;\nGO\ndelete from t\n", {{3, "delete from t"}}},
        {"with x as (delete from t returning *) select * from x",
         {{1, "with x as (delete from t returning *) select * from x"}}},
        {"with x as (update t set y = 1 where id = 2 returning *) select * from x", {}},
        {"alter table t drop column c", {{1, "alter table t drop column c"}}},
        {"alter table t add column c int", {}},
        {"explain analyze delete from t", {{1, "explain analyze delete from t"}}},
        {"explain (analyze, verbose) update t set x = 1",
         {{1, "explain (analyze, verbose) update t set x = 1"}}},
        {"explain delete from t", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RiskyStatements(c.sql, SqliteDialect()), c.risky) << c.sql;
}

// What only PostgreSQL runs: a MERGE that deletes or updates what it matches, and a DO block.
TEST(RiskyStatements, NameAMergeThatChangesRowsAndEveryDoBlock) {
    // The DO body is a dollar-quoted string, so the semicolon in it does not end the statement and
    // the entry holds the block whole.
    const struct {
        const char* sql;
        std::vector<TRiskyStatement> risky;
    } cases[] = {
        {"merge into t using u on t.id = u.id when matched then delete",
         {{1, "merge into t using u on t.id = u.id when matched then delete"}}},
        {"merge into t using u on t.id = u.id when not matched then insert values (u.id)", {}},
        {"do $$ begin delete from t; end $$", {{1, "do $$ begin delete from t; end $$"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RiskyStatements(c.sql, PostgresDialect()), c.risky) << c.sql;
}
