#include "OdbcQueryFixture.h"
#include "ServerTools.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {
// A cell as mdb-export prints it; nullopt for NULL.
using TExportedRow = std::vector<std::optional<std::string>>;

// mdb-export's C-style escapes (-e) undone: \r, \t, \n and \\.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 'r' ? '\r' : next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

// The file DateTest.mdb under the test's home holds a copy of the fixture (tests/odbc/data), the
// one table DateTest, read through MDB Tools' ODBC driver with the alias MDB.
class OdbcDesktopFile : public OdbcQuery {
protected:
    void SetUp() override {
        std::filesystem::copy_file(VEDRUN_MDB_FIXTURE, file_);
        std::filesystem::permissions(file_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        WriteAliases("[MDB]\nDRIVER = ODBC\nCONNECT = DRIVER={MDBTools};DBQ=" + file_.string() +
                     "\n");
        Use("MDB");
    }

    // The columns' names, then every row, as mdb-export prints the table. It is told to write
    // what the driver writes: a date and time as %Y-%m-%d %H:%M:%S (its own default is the
    // locale's %x %X), values unquoted (-Q) with line breaks, tabs and backslashes escaped (-e)
    // so a tab ends a field and a line a row, and NULL as U+0001, which no value of the table
    // holds (its default, an empty field, reads as empty text).
    std::pair<std::vector<std::string>, std::vector<TExportedRow>> Exported() const {
        const std::filesystem::path dir = home / "export";
        std::filesystem::create_directory(dir);
        RunTool({"mdb-export", "-Q", "-e", "-d", "\t", "-0", "\x01", "-D", "%Y-%m-%d %H:%M:%S",
                 "-T", "%Y-%m-%d %H:%M:%S", file_.string(), "DateTest"},
                dir);
        std::vector<std::string> lines = Split(ReadFileBytes(dir / "tools.log"), '\n');
        EXPECT_EQ(lines.back(), ""); // the last row's line end
        lines.pop_back();
        std::vector<TExportedRow> rows;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            rows.emplace_back();
            for (const std::string& field : Split(lines[i], '\t'))
                rows.back().push_back(field == "\x01" ? std::nullopt
                                                      : std::optional(Unescaped(field)));
        }
        return {Split(lines.front(), '\t'), rows};
    }

    // Opens the statement and expects every cell of every row to be what mdb-export prints for
    // the table's columns of these numbers.
    void ExpectExported(const std::string& sql, const std::vector<std::size_t>& columns) {
        const auto [names, rows] = Exported();
        ASSERT_FALSE(rows.empty());
        Open(sql);
        query.FetchAll();
        ASSERT_EQ(query.Fields().size(), columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            EXPECT_EQ(query.Fields()[c].Name, names.at(columns[c]));
        ASSERT_EQ(query.Rows().RowCount(), static_cast<int>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const TCell cell = query.Rows().Cell(static_cast<int>(r), static_cast<int>(c));
                const std::optional<std::string>& expected = rows[r].at(columns[c]);
                EXPECT_EQ(cell.Kind == TCellKind::Null, !expected) << "row " << r << ", " << c;
                EXPECT_EQ(std::string(cell.Bytes), expected.value_or(""))
                    << "row " << r << ", " << names[columns[c]];
            }
        // IDCol, a Long Integer, stays a number when the driver gives it only as text.
        EXPECT_EQ(query.Rows().Cell(0, 0).Kind, TCellKind::Integer);
    }

    const std::filesystem::path file_ = home / "DateTest.mdb";
};
} // namespace

TEST_F(OdbcDesktopFile, EveryRowAndColumnReadsAsMdbExportPrintsIt) {
    // A memo column is read in pieces, row by row.
    ExpectExported("SELECT * FROM DateTest", {0, 1, 2, 3, 4, 5});
}

TEST_F(OdbcDesktopFile, ColumnsOfBoundedWidthReadOneRowAFetch) {
    // Without the memo column the rows would go into bound arrays, a block a fetch, which the
    // driver cannot do.
    ExpectExported("SELECT IDCol, DateTimeCol, DateCol, TimeCol, ShortTextCol FROM DateTest",
                   {0, 1, 2, 3, 5});
}

TEST_F(OdbcDesktopFile, AModifyingStatementFailsWithTheDriversTextAndTheConnectionAnswersOn) {
    EXPECT_EQ(ErrorOf([&] { Exec("DELETE FROM DateTest WHERE IDCol = 1"); }).Message(),
              "Couldn't parse SQL");
    EXPECT_TRUE(db.Connected());
    ExpectExported("SELECT * FROM DateTest", {0, 1, 2, 3, 4, 5});
}

// MDB Tools' driver only reads: the place says so, as the bar then does.
TEST_F(OdbcDesktopFile, TheFileIsMarkedReadOnly) {
    db.Open();
    EXPECT_TRUE(db.Place().ReadOnly) << db.Place().Server;
}
