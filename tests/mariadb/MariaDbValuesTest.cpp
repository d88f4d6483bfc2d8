// Values come back exact, each kind as the grid aligns it, judged by the mariadb client.

#include "MariaDbQueryFixture.h"

#include <algorithm>

namespace {
using MariaDbValues = MariaDbQuery;

// Splits one line of the client's output at its tabs, so "a\tNULL" gives {"a", "<null>"}. The
// client's word NULL becomes the fixture's mark for a null cell; a text value spelled NULL would
// be turned too, so no case here uses one.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    // The bound is <= so that an empty last field still counts: "a\t" gives "a" and "", and an
    // empty line gives one empty cell, which the empty VARCHAR and CHAR cases need.
    for (std::size_t begin = 0; begin <= line.size();) {
        // Without a further tab, find returns npos, the largest size_t; capped to the line's size
        // it ends the loop, while npos + 1 would wrap to 0 and start over.
        const std::size_t end = std::min(line.find('\t', begin), line.size());
        const std::string cell = line.substr(begin, end - begin);
        cells.push_back(cell == "NULL" ? "<null>" : cell);
        begin = end + 1;
    }
    return cells;
}
} // namespace

// Each column beside the expression the client shows it by: the same text, binary as its hex.
TEST_F(MariaDbValues, EachTypeComesBackExactAsTheClientShowsIt) {
    const struct {
        const char* type;
        // Pasted into the INSERT as SQL, so a string brings its own quotes and an expression is
        // worked out by the server.
        const char* value;
        // A BIT column is shown as c + 0 to get a number instead of raw bytes: b'1010101011' reads
        // as 683. HEX(c) does the same for binary, zero padding included: x'01' in BINARY(4) is
        // 01000000.
        const char* shown; // what the client selects to show it
        TCellKind kind;
    } cases[] = {
        {"DECIMAL(38,10)", "1234567890123456789012345678.0123456789", "c", TCellKind::Real},
        {"DECIMAL(5,2)", "-0.50", "c", TCellKind::Real},
        {"BIGINT UNSIGNED", "18446744073709551615", "c", TCellKind::Integer},
        {"BIGINT", "-9223372036854775808", "c", TCellKind::Integer},
        {"TINYINT", "-128", "c", TCellKind::Integer},
        {"BIT(10)", "b'1010101011'", "c + 0", TCellKind::Integer},
        {"BIT(64)", "b'1111111111111111111111111111111111111111111111111111111111111111'", "c + 0",
         TCellKind::Integer},
        {"DATETIME(6)", "'2026-12-31 23:59:59.123456'", "c", TCellKind::Text},
        {"TIME(3)", "'-838:59:58.999'", "c", TCellKind::Text},
        {"DOUBLE", "0.1 + 0.2", "c", TCellKind::Real},
        {"DOUBLE", "1e300", "c", TCellKind::Real},
        {"VARBINARY(8)", "x'00FF0A0D5C27'", "HEX(c)", TCellKind::Blob},
        {"BLOB", "x'000102'", "HEX(c)", TCellKind::Blob},
        {"BINARY(4)", "x'01'", "HEX(c)", TCellKind::Blob},
        {"VARCHAR(20) CHARACTER SET utf8mb4", "'Čšž đ €'", "c", TCellKind::Text},
        {"VARCHAR(20)", "''", "c", TCellKind::Text},
        {"INT", "NULL", "c", TCellKind::Null},
        {"JSON", "'{\"a\": [1, 2]}'", "c", TCellKind::Text},
        {"DECIMAL(65,30)", "'-12345678901234567890123456789012345.123456789012345678901234567890'",
         "c", TCellKind::Real},
        {"FLOAT", "1.1", "c", TCellKind::Real},
        {"MEDIUMINT UNSIGNED", "16777215", "c", TCellKind::Integer},
        {"BIT(1)", "b'0'", "c + 0", TCellKind::Integer},
        {"TIME", "'-00:00:01'", "c", TCellKind::Text},
        {"TIME(6)", "'838:59:59.000000'", "c", TCellKind::Text},
        {"YEAR", "2155", "c", TCellKind::Integer},
        {"YEAR", "0", "c", TCellKind::Integer},
        {"DATE", "'0000-00-00'", "c", TCellKind::Text},
        {"DATETIME", "'0000-00-00 00:00:00'", "c", TCellKind::Text},
        {"TIMESTAMP(3) NULL", "'2038-01-19 03:14:07.999'", "c", TCellKind::Text},
        {"ENUM('prvi','drugi')", "'drugi'", "c", TCellKind::Text},
        {"SET('a','b','c')", "'c,a'", "c", TCellKind::Text},
        {"GEOMETRY", "ST_GeomFromText('POINT(1 2)')", "HEX(c)", TCellKind::Blob},
        {"VARCHAR(4) CHARACTER SET utf8mb4", "'\U0001D538\U0001F600'", "c", TCellKind::Text},
        {"VARCHAR(8) CHARACTER SET latin2", "'Čšž Łő'", "c", TCellKind::Text},
        {"CHAR(3)", "''", "c", TCellKind::Text},
        {"JSON", "'{\"ž\": \"\U0001F600\"}'", "c", TCellKind::Text},
    };
    for (const auto& c : cases) {
        // The table is made anew for each case, as the column's type changes. utf8mb4 is only the
        // table's default; a type that names its own character set, such as latin2, overrides it.
        MariaDb().Sql("DROP TABLE IF EXISTS vedrun.v; CREATE TABLE vedrun.v (c " +
                      std::string(c.type) +
                      ") CHARACTER SET utf8mb4; INSERT INTO vedrun.v VALUES (" + c.value + ");");
        Open("SELECT c FROM v");
        // An ASSERT, because the checks below read row 0.
        ASSERT_EQ(query.Rows().RowCount(), 1) << c.type;
        // The kind goes with the value as well as the column: NULL in an INT column is Null, not
        // Integer.
        EXPECT_EQ(query.Rows().Cell(0, 0).Kind, c.kind) << c.type << " " << c.value;
        EXPECT_EQ(ShownRows()[0], Cells(Client("SELECT " + std::string(c.shown) + " FROM v;")))
            << c.type << " " << c.value;
        query.Close();
    }
}

// Many rows of several columns, read on as the grid scrolls: each row as the client has it.
TEST_F(MariaDbValues, AResultReadInPiecesHoldsEveryRowAsTheClientHasIt) {
    // Padding to eight hex digits makes b four bytes in every row: 5000 is 1388 in hex, stored as
    // 00001388.
    MariaDb().Sql("USE vedrun; DROP TABLE IF EXISTS m; CREATE TABLE vedrun.m (n INT PRIMARY KEY, "
                  "t VARCHAR(30), b VARBINARY(4)); INSERT INTO m SELECT seq, "
                  "CONCAT('vrstica ', seq), UNHEX(LPAD(HEX(seq), 8, '0')) FROM seq_1_to_5000;");
    Open("SELECT n, t, b FROM m ORDER BY n");
    // Reads the rest of the result first, since ShownRows is to be compared with all 5000 rows.
    query.FetchAll();
    std::string shown;
    for (const auto& row : ShownRows())
        shown += row[0] + "\t" + row[1] + "\t" + row[2] + "\n";
    // The client's answer has no line end after its last row, so the one added by the loop goes.
    shown.pop_back();
    EXPECT_EQ(shown, Client("SELECT n, t, HEX(b) FROM m ORDER BY n;"));
}
