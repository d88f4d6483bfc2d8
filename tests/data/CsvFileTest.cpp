/*
 * Checks the files that SaveCsvFile writes from the result of a query on a SQLite database. Run
 * fills the fixture's query and Save writes the fields and rows it then holds, so Run has to come
 * first. Good files are compared byte for byte with the sqlite3 shell's output or with a literal;
 * failed saves are checked by their message and by what is left in the folder. Two tests depend on
 * the user's rights and skip themselves: one needs root to mount a small disk, the other cannot
 * work as root.
 */
#include "CsvFile.h"
#include "InOutError.h"
#include "QueryText.h"
#include "SqliteQueryFixture.h"
#include "TinyFileSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {
class CsvFile : public TSqliteQueryFixture<> {
protected:
    void Run(const std::string& sql, bool open) {
        SetSqlText(query, sql);
        open ? query.Open() : query.ExecSQL();
        // Open reads only the first rows of a long result, and Save writes just the rows already
        // read, so the rest is fetched here.
        query.FetchAll();
    }
    void Save(const std::filesystem::path& path) {
        SaveCsvFile(path, query.Fields(), query.Rows());
    }
    // The order of the names is whatever the file system gives, so compare them only for folders
    // with at most one file.
    std::vector<std::string> Files(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// What the sqlite3 shell, a CSV writer of its own, gives for the query, with CR LF line ends.
std::string Sqlite3Csv(const TTempHome& home, const std::string& sql) {
    home.Write("query.sql", sql + ";\n");
    // The shell opens the same database file that the fixture's query uses. Its errors go into the
    // output, so they show up in the failed comparison.
    const std::string command = "sqlite3 -csv -header -newline '\r\n' '" +
                                (home / ".config/vedrun/t.sqlite").string() + "' < '" +
                                (home / "query.sql").string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    // pclose waits for the command to end and gives its status, so a missing sqlite3 or a failed
    // query is reported here too.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

using UnprivilegedCsvFile = CsvFile;
} // namespace

TEST_F(CsvFile, MatchesTheSqliteShellOnPlainValues) {
    // Reals that the shell writes as PostgreSQL does; the form of the others is psql's, see
    // SqliteQuery.RealsReadAsPostgresqlWritesThemInTheGridTheClipboardAndCsv.
    Run("create table t(id integer, name text, note text, price real);"
        "insert into t values (1, 'plain', 'a,b', 2.5), (2, '', 'say \"hi\"', 100.25),"
        "(3, null, 'two' || char(10) || 'lines', 0.1), (-4, 'x', null, -7.5)",
        false);
    // The comma in the last column's name makes the header line need quotes as well, and the order
    // by fixes the row order for both writers.
    const std::string sql = "select id, name, note, price as \"the, price\" from t order by id";
    Run(sql, true);
    Save(home / "out.csv");
    EXPECT_EQ(home.Read("out.csv"), Sqlite3Csv(home, sql));
}

TEST_F(CsvFile, KeepsEveryDigitNullApartFromEmptyTextAndBlobsAsHex) {
    Run("select 1.0 / 3 as third, 0.1 + 0.2 as sum, 'čšž ok' as text, x'00ff10' as bin, null as "
        "absent, '' as empty, 'cr' || char(13) || char(10) || 'lf' as lines",
        true);
    Save(home / "out.csv");
    // Reals get the fewest digits that read back as the same number, so 0.1 + 0.2 shows its 17.
    // Null leaves nothing between the commas, while empty text is written as a pair of quotes.
    EXPECT_EQ(home.Read("out.csv"), "third,sum,text,bin,absent,empty,lines\r\n"
                                    "0.3333333333333333,0.30000000000000004,čšž ok,\\x00ff10,,"
                                    "\"\",\"cr\r\nlf\"\r\n");
}

TEST_F(CsvFile, AFullDiskLeavesNoFileAndTheOldOneWhole) {
    const TTinyFileSystem tiny(home / "tiny");
    // Without the mount the folder would lie on the ordinary disk, where the save would succeed.
    if (!tiny.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    home.Write("tiny/out.csv", "old");
    // These 5000 rows make over 72,000 bytes of CSV, which must be more than the small disk can
    // hold.
    Run("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
        "select i, 'row ' || i from n",
        true);
    try {
        Save(home / "tiny/out.csv");
        FAIL() << "a file larger than the disk was saved";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot save file " + (home / "tiny/out.csv").string() + ": Disk full");
    }
    // A half-written file under another name would appear here as a second entry.
    EXPECT_EQ(Files(home / "tiny"), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(home.Read("tiny/out.csv"), "old");
}

TEST_F(UnprivilegedCsvFile, AFolderWithoutWriteAccessIsRefusedAndLeftEmpty) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes permission checks; data_unprivileged runs this";
    std::filesystem::create_directories(home / "locked");
    // Read and search rights stay, so that Files can still list the folder; only writing is
    // refused.
    std::filesystem::permissions(home / "locked", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
    Run("select 1", true);
    try {
        Save(home / "locked/out.csv");
        FAIL() << "saved into a folder without write access";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot save file " + (home / "locked/out.csv").string() +
                                       ": File access denied");
    }
    EXPECT_TRUE(Files(home / "locked").empty());
    std::filesystem::permissions(home / "locked", std::filesystem::perms::owner_all);
}
