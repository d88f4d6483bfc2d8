#include "PgQueryFixture.h"
#include "QueryRows.h"

namespace {
using PgStatement = PgQuery;
} // namespace

TEST_F(PgStatement, RowsAffectedComeFromEachStatementsCommandStatus) {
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

TEST_F(PgStatement, SeveralStatementsStopAtTheFirstErrorWithTheServersText) {
    Exec("CREATE TEMP TABLE t (id int)");
    const EDatabaseError error =
        ErrorOf([&] { Exec("INSERT INTO t VALUES (1); SELECT 1 / 0; INSERT INTO t VALUES (2)"); });
    EXPECT_EQ(error.Message().substr(0, 17), "division by zero\n");
    EXPECT_EQ(error.EngineCode(), "22012");
    // The server ran the text as one transaction, so its first insert went back as well.
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "0");

    const EDatabaseError missing = ErrorOf([&] { Open("SELECT * FROM missing"); });
    EXPECT_EQ(missing.Message(),
              "relation \"missing\" does not exist\nLINE 1: SELECT * FROM missing\n"
              "                      ^");
    EXPECT_EQ(missing.EngineCode(), "42P01");
}

TEST_F(PgStatement, OpenShowsTheLastStatementsResult) {
    const struct {
        std::string sql;
        std::string value;
    } cases[] = {
        {"SELECT 1; SELECT 2", "2"},
        {"SELECT 1;\nSELECT 2;\n-- done; really\n", "2"},
        {"SELECT ';'; SELECT 'b'", "b"},
        {"SELECT \"a;\" FROM (SELECT 5 AS \"a;\") s", "5"},
        {"SELECT $$a;b$$", "a;b"},
        {"SELECT $x$;$$;$x$ || 'c'", ";$$;c"},
        {"SELECT E'it\\'s;'", "it's;"},
        {"SELECT 1 /* ; /* nested; */ ; */; SELECT 'after'", "after"},
        {"CREATE TEMP TABLE s AS SELECT 7 AS v; SELECT v FROM s", "7"},
        {"CREATE TEMP TABLE r (x int);\n"
         "CREATE RULE r_note AS ON INSERT TO r DO ALSO (NOTIFY a; NOTIFY b);\n"
         "SELECT 'ruled'",
         "ruled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.sql), c.value) << c.sql;
}

// A statement without rows is the driver suite's (tests/drivers); one that returns rows opens,
// also when they are rows it changed.
TEST_F(PgStatement, AStatementReturningTheRowsItChangedOpens) {
    Exec("CREATE TEMP TABLE t (id int); INSERT INTO t VALUES (2)");
    EXPECT_EQ(Value("UPDATE t SET id = 3 RETURNING id"), "3");
}

TEST_F(PgStatement, AParameterMarkerIsRefusedButACastIsNot) {
    EXPECT_EQ(ErrorOf([&] { Open("SELECT :name"); }).Message(), "No value for parameter 'name'");
    EXPECT_EQ(ErrorOf([&] { Exec("SELECT 1 WHERE 2 = :two"); }).Message(),
              "No value for parameter 'two'");
    EXPECT_EQ(Value("SELECT '7'::int + 1"), "8");
    // The server's own quoting: an escape string and nested comments hide what looks like one.
    EXPECT_EQ(Value("SELECT E'it\\'s 12:30'"), "it's 12:30");
    EXPECT_EQ(Value("SELECT /* a /* b */ :x */ 'c'"), "c");
}

// Inside brackets a colon takes a slice; the values are psql's.
TEST_F(PgStatement, AnArraySliceIsNoParameterMarker) {
    const struct {
        std::string sql;
        std::string value;
    } cases[] = {
        {"select (array[10,20,30])[1:2]", "{10,20}"},
        {"select (array[10,20,30])[:2]", "{10,20}"},
        {"select (array[10,20,30])[2:]", "{20,30}"},
        {"select a[i:j] from (select array[10,20,30] as a, 2 as i, 3 as j) s", "{20,30}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.sql), c.value) << c.sql;
    EXPECT_EQ(ErrorOf([&] { Open("select (array[10,20,30])[1:2], :x"); }).Message(),
              "No value for parameter 'x'");
}

TEST_F(PgStatement, ANulCharacterIsRefusedNotCutShort) {
    Exec("CREATE TEMP TABLE t(x int)");
    const std::string sql =
        "INSERT INTO t VALUES (1);" + std::string("\0", 1) + "INSERT INTO t VALUES (2)";
    EXPECT_EQ(ErrorOf([&] { Exec(sql); }).Message().substr(0, 48),
              "Line 1 of the SQL text holds a NUL character (U+");
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "0");
}

TEST_F(PgStatement, CellsKeepTheirKindAndNullStaysApartFromEmptyText) {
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
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "0");
}

// A COMMIT of a transaction the server aborted rolls it back: the commit says so, and psql sees
// none of its rows.
TEST_F(PgStatement, ACommitOfAnAbortedTransactionSaysItRolledBack) {
    Exec("DROP TABLE IF EXISTS ab; CREATE TABLE ab (x INT)");
    Exec("BEGIN");
    Exec("INSERT INTO ab VALUES (4)");
    ErrorOf([&] { Exec("SELECT 1 / 0"); });
    EXPECT_EQ(db.Transaction(), TTransactionState::Aborted);
    EXPECT_EQ(ErrorOf([&] { db.EndTransaction(true); }).Message(),
              "The transaction had failed, so COMMIT rolled it back: none of its work was kept");
    EXPECT_EQ(db.Transaction(), TTransactionState::Idle);
    EXPECT_EQ(Cluster().Query("vedrun", "SELECT count(*) FROM ab"), "0\n");
}
