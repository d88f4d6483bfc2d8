/*
 * Checks how cells read through ODBC from MariaDB, PostgreSQL and SQLite come out: their kind,
 * their exact text or bytes, and how rows arrive in blocks. A test first selects a connection by
 * its alias, then runs SQL on it and inspects the fixture's one shared query, so the order of
 * these calls matters. Most expectations sit in tables of cases looped over by engine, and the
 * alias in a failure message tells which engine broke.
 */
#include "OdbcQueryFixture.h"
#include "QueryRows.h"

namespace {
using OdbcCells = OdbcQuery;

// A NULL and an empty string both expect an empty text, so only the kind tells them apart.
struct TExpected {
    TCellKind kind;
    std::string text;
};

// Every cell of the open query's one row, in order.
void ExpectRow(const TQuery& query, const std::vector<TExpected>& expected,
               const std::string& alias) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
    // its next check or case.
    ASSERT_EQ(query.Rows().RowCount(), 1) << alias;
    // Guards the loop below, which indexes the expected cells by the query's column number.
    ASSERT_EQ(query.Rows().ColumnCount(), static_cast<int>(expected.size())) << alias;
    for (int column = 0; column < query.Rows().ColumnCount(); ++column) {
        const TCell cell = query.Rows().Cell(0, column);
        EXPECT_EQ(cell.Kind, expected[column].kind) << alias << ", column " << column;
        EXPECT_EQ(cell.Text(), expected[column].text) << alias << ", column " << column;
    }
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

TEST_F(OdbcCells, ValuesKeepTheirKindAndNullStaysApartFromEmptyText) {
    // The literal is split because \xffA would be read as one hex escape, A being a hex digit. The
    // length 3 is given because the leading NUL would otherwise end the string at once.
    const std::string blob("\0\xff"
                           "A",
                           3);
    // Numbers are compared as text, so 18446744073709551615, which is 2^64 - 1 and too big for a
    // signed 64-bit integer, must arrive with all its digits.
    const struct {
        std::string alias;
        std::string sql;
        std::vector<TExpected> row;
    } cases[] = {
        {"MARIADB",
         "SELECT NULL, '', 'čšž', '😀 ž', CAST(-7 AS SIGNED), 18446744073709551615, 2.5e0, "
         "3.125, x'00FF41', 1 AS `črka`",
         {{TCellKind::Null, ""},
          {TCellKind::Text, ""},
          {TCellKind::Text, "čšž"},
          {TCellKind::Text, "😀 ž"},
          {TCellKind::Integer, "-7"},
          {TCellKind::Integer, "18446744073709551615"},
          {TCellKind::Real, "2.5"},
          {TCellKind::Real, "3.125"},
          {TCellKind::Blob, blob},
          {TCellKind::Integer, "1"}}},
        {"PGODBC",
         "SELECT NULL::text, ''::varchar, 'čšž'::varchar, '😀 ž'::varchar, -7::int8, 2.5::float8, "
         "3.125::numeric, "
         "'\\x00ff41'::bytea, 1 AS \"črka\"",
         {{TCellKind::Null, ""},
          {TCellKind::Text, ""},
          {TCellKind::Text, "čšž"},
          {TCellKind::Text, "😀 ž"},
          {TCellKind::Integer, "-7"},
          {TCellKind::Real, "2.5"},
          {TCellKind::Real, "3.125"},
          {TCellKind::Blob, blob},
          {TCellKind::Integer, "1"}}},
        {"SQLITEODBC",
         "SELECT NULL, '', 'čšž', 'ćđ', -7, 2.5, x'00FF41', 1 AS [črka]",
         {{TCellKind::Null, ""},
          {TCellKind::Text, ""},
          {TCellKind::Text, "čšž"},
          {TCellKind::Text, "ćđ"}, // its driver garbles a character beyond the basic plane
          {TCellKind::Integer, "-7"},
          {TCellKind::Real, "2.5"},
          {TCellKind::Blob, blob},
          {TCellKind::Integer, "1"}}},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        Open(c.sql);
        ExpectRow(query, c.row, c.alias);
        // The last column of each case carries this alias, which checks that column names keep
        // their non-ASCII letters too.
        EXPECT_EQ(query.Fields().back().Name, "črka") << c.alias;
    }
}

TEST_F(OdbcCells, MariaDbDoublesReadAsPostgresqlWritesThem) {
    // The texts psql prints for `select <value>::float8` on PostgreSQL 15, checked by hand.
    const struct {
        // The exponent makes a MariaDB literal a double; without it 0.1 + 0.2 would be exact
        // decimal arithmetic and give 0.3, not 0.30000000000000004.
        const char* value;
        const char* text;
    } cases[] = {
        {"0.1e0 + 0.2e0", "0.30000000000000004"},
        {"1e6", "1000000"},
        {"123456789012345.67e0", "123456789012345.67"},
        {"1e15", "1e+15"},
        {"1e-5", "1e-05"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"4.9e-324", "5e-324"},
        {"1e0 / 3", "0.3333333333333333"},
    };
    Use("MARIADB");
    for (const auto& c : cases) {
        Open(std::string("SELECT CAST(") + c.value + " AS DOUBLE)");
        // The SQL expression stands in for the alias, so a failure names the value that was
        // misread.
        ExpectRow(query, {{TCellKind::Real, c.text}}, c.value);
    }
}

TEST_F(OdbcCells, LongTextAndBinaryValuesArriveWhole) {
    // Far beyond any bound buffer, so they are read in pieces.
    const std::string text = Repeated("čšž ", 60000);
    const std::string pairs = Repeated(std::string("\0\xff", 2), 150000);
    const struct {
        std::string alias;
        std::string table;
        // SQLite builds its text from a blob of 60000 zero bytes: hex gives 60000 pairs "00", and
        // each pair is replaced by the piece.
        std::string fill;
        std::string bytes;
    } cases[] = {
        {"MARIADB", "CREATE TEMPORARY TABLE t (a LONGTEXT, b LONGBLOB)",
         "INSERT INTO t VALUES (REPEAT('čšž ', 60000), REPEAT(x'00FF', 150000))", pairs},
        {"PGODBC", "CREATE TEMPORARY TABLE t (a text, b bytea)",
         "INSERT INTO t VALUES (repeat('čšž ', 60000), decode(repeat('00ff', 150000), 'hex'))",
         pairs},
        {"SQLITEODBC", "CREATE TEMPORARY TABLE t (a TEXT, b BLOB)",
         "INSERT INTO t VALUES (replace(hex(zeroblob(60000)), '00', 'čšž '), zeroblob(300000))",
         std::string(300000, '\0')},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        // A temporary table lives only in the session that made it, so the fill and the query must
        // run on this same connection.
        Exec(c.table);
        Exec(c.fill);
        // The short column comes after the two long ones, to show that reading those in pieces
        // leaves the next column intact.
        Open("SELECT a, b, 'short' FROM t");
        ASSERT_EQ(query.Rows().RowCount(), 1) << c.alias;
        // The piece takes 7 bytes in UTF-8, so 420000 bytes are expected here, not 240000
        // characters.
        EXPECT_EQ(query.Rows().Cell(0, 0).Bytes, text) << c.alias;
        EXPECT_EQ(query.Rows().Cell(0, 1).Kind, TCellKind::Blob) << c.alias;
        EXPECT_EQ(query.Rows().Cell(0, 1).Bytes, c.bytes) << c.alias;
        EXPECT_EQ(query.Rows().Cell(0, 2).Bytes, "short") << c.alias;
    }
}

TEST_F(OdbcCells, AResultStreamsInBlocksAsTheyAreAskedFor) {
    for (const std::string& alias : Engines()) {
        Use(alias);
        Open("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
             "SELECT i, 'ž' FROM n");
        EXPECT_EQ(query.Rows().RowCount(), TQuery::RowsReadOnOpen) << alias;
        TakeRows(query, 5); // the rest is read in the background meanwhile
        // At least, not exactly: the background read may already have brought more rows than were
        // asked for.
        EXPECT_GE(query.Rows().RowCount(), TQuery::RowsReadOnOpen + 5) << alias;
        // Asks for more than the 1000 rows there are, so the result runs out and false is
        // expected.
        EXPECT_FALSE(TakeRows(query, 5000)) << alias;
        const auto rows = FetchedRows();
        ASSERT_EQ(rows.size(), 1000u) << alias;
        // Row i must hold i + 1, which shows a row lost, repeated or out of order where blocks
        // meet. The first wrong row ends the test, instead of up to 1000 failures being printed.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] != std::vector<std::string>{std::to_string(i + 1), "ž"})
                FAIL() << alias << ": row " << i << " is " << rows[i][0];
        query.Close();
        // A new query after the close shows that the connection is free again once a streamed
        // result is done.
        EXPECT_EQ(Value("SELECT 'next'"), "next") << alias;
    }
}
