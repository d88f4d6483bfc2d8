/*
 * Checks what single statements report through the query layer: row counts, cell kinds, field
 * names, COPY results and the outcome of a failed transaction. Most tests keep their data in
 * temporary tables, which live as long as the server session, so their statements must all run on
 * one connection.
 */
#include "PgQueryFixture.h"
#include "QueryRows.h"

namespace {
using PgStatement = PgQuery;
} // namespace

TEST_F(PgStatement, RowsAffectedComeFromEachStatementsCommandStatus) {
    // The cases run in order on the same tables. Counts add up over a text's statements: the three
    // for u give 1 + 2 = 3, as the CREATE's -1 is not added in, and the two deletes give 2 + 1 =
    // 3. A SELECT counts 0 even with rows 2 and 3 still in t.
    const struct {
        std::string sql;
        long long rows;
    } cases[] = {
        {"CREATE TEMP TABLE t (id serial PRIMARY KEY, name text)", -1},
        {"INSERT INTO t (name) VALUES ('a'), ('b'), ('c')", 3},
        {"UPDATE t SET name = 'x' WHERE id > 1", 2},
        {"UPDATE t SET name = 'y' WHERE id > 99", 0},
        {"CREATE TEMP TABLE u (x int);\nINSERT INTO u VALUES (1);\nINSERT INTO u VALUES (2), (3)",
         3},
        {"DELETE FROM u WHERE x > 1; DELETE FROM t WHERE id = 1", 3},
        {"DROP TABLE u", -1},
        {"SELECT * FROM t", 0},
        {"SELECT 1; DELETE FROM t WHERE id = 3 RETURNING id", 1},
        {"DELETE FROM t", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exec(c.sql), c.rows) << c.sql;
}

TEST_F(PgStatement, AStatementReturningTheRowsItChangedOpens) {
    Exec("CREATE TEMP TABLE t (id int); INSERT INTO t VALUES (2)");
    EXPECT_EQ(Value("UPDATE t SET id = 3 RETURNING id"), "3");
}

TEST_F(PgStatement, CellsKeepTheirKindAndNullStaysApartFromEmptyText) {
    // The bytea's expected value is given its length, 3, because it starts with a zero byte that
    // would otherwise end the string. Its literal is split since the A would be read as another
    // hex digit of the escape.
    const struct {
        std::string expression;
        TCellKind kind;
        std::string bytes;
    } cases[] = {
        {"1::int2", TCellKind::Integer, "1"},
        {"2::int4", TCellKind::Integer, "2"},
        {"3000000000::int8", TCellKind::Integer, "3000000000"},
        {"26::oid", TCellKind::Integer, "26"},
        {"1.5::float4", TCellKind::Real, "1.5"},
        {"2.25::float8", TCellKind::Real, "2.25"},
        {"3.125::numeric", TCellKind::Real, "3.125"},
        {"'txt'::text", TCellKind::Text, "txt"},
        {"''::text", TCellKind::Text, ""},
        {"NULL::text", TCellKind::Null, ""},
        {"NULL::int", TCellKind::Null, ""},
        {"'\\x00ff41'::bytea", TCellKind::Blob,
         std::string("\0\xff"
                     "A",
                     3)},
        {"''::bytea", TCellKind::Blob, ""},
        {"true", TCellKind::Text, "t"},
        {"'čšž'", TCellKind::Text, "čšž"},
    };
    std::string sql = "SELECT ";
    for (const auto& c : cases)
        sql += (&c == cases ? "" : ", ") + c.expression;
    // The extra last column lies outside cases; it is there for its name, which checks that a
    // non-ASCII field name comes through.
    Open(sql + ", 0 AS \"črka\"");
    ASSERT_FALSE(TakeRows(query, 5));
    ASSERT_EQ(query.Rows().RowCount(), 1);
    for (int column = 0; column < static_cast<int>(std::size(cases)); ++column) {
        const TCell cell = query.Rows().Cell(0, column);
        EXPECT_EQ(cell.Kind, cases[column].kind) << cases[column].expression;
        EXPECT_EQ(cell.Bytes, cases[column].bytes) << cases[column].expression;
    }
    EXPECT_EQ(query.Fields().back().Name, "črka");
}

TEST_F(PgStatement, AnEmptyResultHasItsFieldsAndNoRows) {
    Open("SELECT 1 AS a, 'b' AS b WHERE false");
    EXPECT_FALSE(TakeRows(query, 10));
    EXPECT_EQ(query.Rows().RowCount(), 0);
    ASSERT_EQ(query.Fields().size(), 2u);
    EXPECT_EQ(query.Fields()[1].Name, "b");
}

TEST_F(PgStatement, CopyThroughTheClientNeitherHangsNorBlocksTheConnection) {
    Exec("CREATE TEMP TABLE t (id int)");
    EXPECT_EQ(Exec("COPY (SELECT 1 UNION SELECT 2) TO STDOUT"), 2);
    EXPECT_EQ(ErrorOf([&] { Exec("COPY t FROM STDIN"); }).Message(),
              "COPY from stdin failed: this program sends no COPY data\nCONTEXT:  COPY t, line 1");
    // t is temporary, so finding it here also shows that the failed COPY left the same session in
    // use.
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "0");
}

// A COMMIT of a transaction the server aborted rolls it back: the commit says so, and psql sees
// none of its rows.
TEST_F(PgStatement, ACommitOfAnAbortedTransactionSaysItRolledBack) {
    // An ordinary table, since psql looks at it from another session; the DROP clears one left by
    // an earlier run.
    Exec("DROP TABLE IF EXISTS ab; CREATE TABLE ab (x INT)");
    Exec("BEGIN");
    Exec("INSERT INTO ab VALUES (4)");
    // The division by zero puts the open transaction into the aborted state; ErrorOf also fails
    // the test if no error comes.
    ErrorOf([&] { Exec("SELECT 1 / 0"); });
    EXPECT_EQ(db.Transaction(), TTransactionState::Aborted);
    // PostgreSQL answers this COMMIT with the command tag ROLLBACK and no error, so the error
    // expected here is the layer's own. The transaction is over all the same, hence Idle next.
    EXPECT_EQ(ErrorOf([&] { db.EndTransaction(true); }).Message(),
              "The transaction had failed, so COMMIT rolled it back: none of its work was kept");
    EXPECT_EQ(db.Transaction(), TTransactionState::Idle);
    EXPECT_EQ(Cluster().Query("vedrun", "SELECT count(*) FROM ab"), "0\n");
}
