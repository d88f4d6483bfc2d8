#include "LangQuery.h"
#include "DatabaseError.h"
#include "DrivePath.h"
#include "InOutError.h"
#include "QueryRows.h"
#include "SqlScan.h"
#include "SqliteQueryFixture.h"
#include "TinyFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
class LoggedExec : public TSqliteQueryFixture<TLangQuery> {
protected:
    void Run(const TStrings& lines) {
        // The same query serves a test's successive batches, so lines left from the last one would
        // be logged and run again.
        query.SQL.Clear();
        query.SQL.AddStrings(lines);
        query.LoggedExecSQL();
    }

    long long Count() { return CountRows("DBVEDRUN", "t"); }

    std::string Log() const { return home.Read("Temp/Modify.Sql"); }
};

} // namespace

TEST_F(LoggedExec, LogHoldsEachBatchClosedByGoAndAnEmptyLine) {
    Run({"create table t(x)", ""});
    Run({"insert into t values (1)"});
    EXPECT_EQ(Log(), "create table t(x)\r\n\r\nGo\r\n\r\ninsert into t values (1)\r\nGo\r\n\r\n");
    // Four lines for the first batch, whose own empty line counts, and three for the second.
    EXPECT_EQ(SplitLines(Log()).Count(), 7);
    EXPECT_EQ(query.RowsAffected(), 1);
}

// The log is written in pieces of some megabytes: a line that a piece's end cuts, or that ends
// just at it, is logged whole, and a text's last empty lines stay.
TEST_F(LoggedExec, EveryLineIsLoggedWholeWhereverThePiecesOfTheLogEnd) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::vector<std::vector<std::string>> cases = {
        {""},
        {"", ""},
        {"select 1", "", ""},
        {std::string(4 * kMiB, 'a'), "b"},
        {std::string(4 * kMiB - 1, 'a'), "b"},
        {std::string(3 * kMiB, 'a'), std::string(2 * kMiB, 'b'), ""},
        {std::string(9 * kMiB, 'a')},
    };
    ASSERT_TRUE(ForceDirectories("C:\\Temp\\"));
    std::string expected;
    for (const auto& lines : cases) {
        TLangQuery::AppendToLog("C:\\Temp\\Modify.Sql", TStrings(lines), SqliteDialect(), {});
        for (const std::string& line : lines)
            expected += line + "\r\n";
        expected += "Go\r\n\r\n";
    }
    EXPECT_EQ(Log(), expected);
}

// A line break inside a statement's quotes is logged as it ran, so that the log replayed gives the
// same values; every other line ends CR LF, COPY data's lines too, where a quote is no quote.
TEST_F(LoggedExec, ALineBreakInsideQuotesIsLoggedAsItRan) {
    const struct {
        const TSqlDialect& dialect;
        std::string text;
        std::string logged;
    } cases[] = {
        {SqliteDialect(), "insert into t values ('a\nb', \"c\nd\");\nselect 1",
         "insert into t values ('a\nb', \"c\nd\");\r\nselect 1\r\n"},
        {SqliteDialect(), "insert into t values ('a\r\nb');\r\nselect 1",
         "insert into t values ('a\r\nb');\r\nselect 1\r\n"},
        {SqliteDialect(), "-- it's\nselect 1", "-- it's\r\nselect 1\r\n"},
        {PostgresDialect(),
         "INSERT INTO t VALUES ($$a\nb$$);\nCOPY t (x) FROM stdin;\nit's\nok\n\\.\nSELECT 'c\nd'",
         "INSERT INTO t VALUES ($$a\nb$$);\r\nCOPY t (x) FROM stdin;\r\nit's\r\nok\r\n\\.\r\n"
         "SELECT 'c\nd'\r\n"},
    };
    ASSERT_TRUE(ForceDirectories("C:\\Temp\\"));
    std::string expected;
    for (const auto& example : cases) {
        SCOPED_TRACE(example.text);
        const TStrings lines = TStrings::OfText(example.text);
        TLangQuery::AppendToLog("C:\\Temp\\Modify.Sql", lines, example.dialect,
                                ScanSql(lines.Text(), example.dialect).Parts);
        expected += example.logged + "Go\r\n\r\n";
        EXPECT_EQ(Log(), expected);
    }
}

TEST_F(LoggedExec, ExistingLogIsAppendedToAndBytesStayAsTyped) {
    // The old content ends in \x1a, the end-of-file character of DOS, and has no line break. New
    // batches follow directly after it: nothing is cut at that byte and no break is put in.
    home.Write("Temp/Modify.Sql", "written by someone else\x1a");
    Run({"create table t(x) -- \x1a čšž"});
    Run({"create table u(x) -- \x1a čšž"});
    // The literal is split after \x1a because the c of create would be read as a further hex
    // digit.
    EXPECT_EQ(Log(), "written by someone else\x1a"
                     "create table t(x) -- \x1a čšž\r\nGo\r\n\r\n"
                     "create table u(x) -- \x1a čšž\r\nGo\r\n\r\n");
}

TEST_F(LoggedExec, EmptyTextMakesTheFolderButNoLogAndThenFails) {
    try {
        // A list of no lines is not the same as one empty line, which the test above expects to be
        // logged with its Go.
        Run({});
        FAIL() << "an empty text ran";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Iq: No SQL statement available");
    }
    EXPECT_TRUE(std::filesystem::is_directory(home / "Temp"));
    EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql"));
}

TEST_F(LoggedExec, LogIsPrivate) {
    Run({"create table t(x)"});
    struct stat info {};
    ASSERT_EQ(::stat((home / "Temp/Modify.Sql").c_str(), &info), 0);
    // The mask drops the file type bits; 0600 lets the owner read and write and gives others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((home / "Temp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LoggedExec, FailedExecutionKeepsItsBatch) {
    EXPECT_THROW(Run({"insert into nowhere values (1)"}), EDatabaseError);
    // The batch is in the log before the engine refuses it and is not taken back, so a replay of
    // the log meets the same error again.
    EXPECT_EQ(Log(), "insert into nowhere values (1)\r\nGo\r\n\r\n");
}

TEST_F(LoggedExec, StatementDoesNotRunWhenTheLogCannotBeWritten) {
    Run({"create table t(x)"});
    std::filesystem::remove_all(home / "Temp");
    // A plain file under the folder's name makes the log's path impossible to open, for root as
    // well.
    home.Write("Temp", "a file where the folder should be");
    EXPECT_THROW(Run({"insert into t values (1)"}), EInOutError);
    EXPECT_EQ(Count(), 0);
}

TEST_F(LoggedExec, FullDiskStopsTheStatement) {
    Run({"create table t(x)"});
    std::filesystem::remove_all(home / "Temp");
    const TTinyFileSystem tiny(home / "Temp");
    if (!tiny.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string big(6000, 'x');
    // With pages of 4 KiB the 6000 bytes take two pages, which is all the tiny file system has, so
    // nothing is left for the log.
    home.Write("Temp/filler", big);
    try {
        Run({"insert into t values ('" + big + "')"});
        FAIL() << "the statement ran on a full disk";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot append to file " + (home / "Temp/Modify.Sql").string() + ": Disk full");
    }
    EXPECT_EQ(Count(), 0);
}

// The file is read as it was when the run began, so the log run onto its own database ends.
TEST_F(LoggedExec, TheLogRunFromTheDiskIsLoggedAsItWas) {
    Run({"create table t(x)"});
    Run({"insert into t values (1)"});
    const std::string before = Log();
    try {
        query.LoggedExecFile(home / "Temp/Modify.Sql");
        FAIL() << "the table was made twice";
    } catch (const EScriptFileError& error) {
        EXPECT_EQ(error.Line(), 1) << error.Message();
    }
    // The whole file was logged as one batch before it ran: its old content once more, then the Go
    // that closes the new batch.
    EXPECT_EQ(Log(), before + before + "Go\r\n\r\n");
    // The run stopped before the insert in the file, so the row from the second batch is still the
    // only one.
    EXPECT_EQ(Count(), 1);
}

TEST(TLangQuery, PublishedPropertiesStartEmpty) {
    const TLangQuery query;
    EXPECT_EQ(query.DataType, dtStandardSQL);
    // Pins the number itself, so a constant put in front of this one would be noticed.
    EXPECT_EQ(dtMsAccess, 3);
    for (const std::string* text : {&query.Columns, &query.MasterTable, &query.FromClause,
                                    &query.HavingClause, &query.GroupByClause, &query.OrderByClause,
                                    &query.Tables, &query.WhereClause, &query.KontoLength})
        EXPECT_TRUE(text->empty());
    EXPECT_FALSE(query.OnInsert || query.OnUpdate || query.OnDelete);
}

namespace {
// What the engine's own shell prints of a database file for the command.
std::string Shell(const std::filesystem::path& file, const std::string& command) {
    const std::string line = "sqlite3 '" + file.string() + "' '" + command + "'";
    std::unique_ptr<FILE, decltype(&::pclose)> shell(::popen(line.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[4096];
    while (shell && std::fgets(buffer, sizeof buffer, shell.get()))
        output += buffer;
    return output;
}

// Its schema and every row.
std::string ShellDump(const std::filesystem::path& file) {
    return Shell(file, ".dump");
}

// Every value of the table t, each byte shown.
std::string ShellValues(const std::filesystem::path& file) {
    return Shell(file, "select x, hex(name) from t order by x");
}
} // namespace

// Loaded as a script, the log replays every change it recorded onto an empty database, batch by
// batch: a "GO" line inside a string is the string's.
TEST_F(LoggedExec, TheLogReplayedOntoAnEmptyDatabaseMakesTheSameDatabase) {
    Run({"create table t(x integer primary key, name text);", "create index tn on t(name)"});
    Run({"insert into t values (1, 'Go'), (2, 'čšž');", "-- copies", "",
         "insert into t select x + 2, name from t"});
    Run({"create trigger up after insert on t begin",
         "  update t set name = upper(name) where x = "
         "new.x;",
         "end;"});
    Run({"insert into t values (5, 'go')"});
    Run({"update t set name = 'first", "GO", "last' where x = 1"});
    EXPECT_THROW(Run({"insert into t values (5, 'again')"}), EDatabaseError);
    home.Write(".config/vedrun/aliases.ini", "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n"
                                             "[U]\nDRIVER=SQLITE\nPATH=u.sqlite\nCREATE=YES\n"
                                             "[W]\nDRIVER=SQLITE\nPATH=w.sqlite\nCREATE=YES\n");
    TDatabase empty;
    empty.SetAliasName("U");
    empty.SetDatabaseName("EMPTY");
    TQuery replay;
    replay.SetDatabaseName("EMPTY");
    replay.SQL.AddStrings(SplitLines(Log())); // as "Odpri..." loads it
    try {
        replay.ExecSQL();
        FAIL() << "the failed batch ran again without its failure";
    } catch (const EDatabaseError& error) {
        EXPECT_NE(error.Message().find("Statement 8, on line 24, failed"), std::string::npos)
            << error.Message();
    }
    // And run straight from the disk, as "Zaženi datoteko ..." runs it.
    TDatabase fromFile;
    fromFile.SetAliasName("W");
    fromFile.SetDatabaseName("FROMFILE");
    TQuery file;
    file.SetDatabaseName("FROMFILE");
    try {
        file.ExecFile(home / "Temp/Modify.Sql", [](TTextFileBlocks&, const std::function<void()>&,
                                                   const std::function<bool()>&) {});
        FAIL() << "the failed batch ran again without its failure";
    } catch (const EScriptFileError& error) {
        EXPECT_EQ(error.Line(), 24);
    }
    const std::filesystem::path config = home / ".config/vedrun";
    EXPECT_EQ(ShellDump(config / "u.sqlite"), ShellDump(config / "t.sqlite"));
    // The file is run as its bytes stand: a value's line breaks as they ran, a statement's lines
    // ended by CR LF as the log ends them, which SQLite keeps in the trigger's text.
    EXPECT_EQ(ShellValues(config / "w.sqlite"), ShellValues(config / "t.sqlite"));
    EXPECT_EQ(WithLineFeeds(ShellDump(config / "w.sqlite")), ShellDump(config / "t.sqlite"));
    EXPECT_NE(ShellDump(config / "u.sqlite").find("INSERT INTO t VALUES(5,'GO');"),
              std::string::npos);
}
