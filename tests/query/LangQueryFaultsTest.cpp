/*
 * Makes logged execution fail on purpose, through a full or read-only disk, a held lock, a
 * competing process or a locked database, then compares the exception's text, the log's bytes and
 * the table's rows. The batch goes to Temp/Modify.Sql before the statement runs, so a failed
 * append has to leave zero rows as well as an unchanged log. The tests on the small disk therefore
 * read the log before they cause the fault and compare against that copy. Cases that need a mount
 * skip without root, and those about file permissions skip with it.
 */
#include "DatabaseError.h"
#include "DrivePath.h"
#include "InOutError.h"
#include "LangQuery.h"
#include "QueryRows.h"
#include "QueryText.h"
#include "RunningCall.h"
#include "SqliteQueryFixture.h"
#include "TinyFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class Faults : public TSqliteQueryFixture<TLangQuery> {
protected:
    void Run(const std::string& sql) {
        SetSqlText(query, sql);
        query.LoggedExecSQL();
    }
};

using Unprivileged = Faults;

// The log on a tmpfs of two pages: its first batch takes one, so a batch of more than a page
// reaches the file in part before the disk is full.
class SmallLogDisk : public Faults {
protected:
    void SetUp() override {
        if (!tiny.Mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        // Logs the first batch, 25 bytes, which takes the first of the two pages; the skip above
        // returns before this, and the test's body then does not run either.
        Run("create table t(x)");
    }
    std::string Log() const { return home.Read("Temp/Modify.Sql"); }
    std::string LogPath() const { return (home / "Temp/Modify.Sql").string(); }
    long long Count() { return CountRows("DBVEDRUN", "t"); }

    // Mounted once the base fixture has made home, and destroyed before it. Only the log lies on
    // this disk: the database and big.sql are elsewhere under home, so they use none of its pages.
    const TTinyFileSystem tiny{home / "Temp"};
    // 100 KiB is more than the one free page, whether pages are 4 KiB or 64 KiB.
    const std::string big = "insert into t values ('" + std::string(100 * 1024, 'x') + "')";
};

// A writer that holds the log's lock, as another VEDRUN appending at that moment does.
class TOtherWriter {
public:
    // There is no O_CREAT, so the log must exist already. An flock lock belongs to the open file,
    // not to the process, so this descriptor blocks an append from the same test process.
    explicit TOtherWriter(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~TOtherWriter() { ::close(fd_); }
    TOtherWriter(const TOtherWriter&) = delete;
    TOtherWriter& operator=(const TOtherWriter&) = delete;

    // Writes before it unlocks, so the waiting append finds these bytes in place as soon as it
    // gets the lock.
    void AppendAndUnlock(const std::string& bytes) {
        EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(::flock(fd_, LOCK_UN), 0);
    }

private:
    int fd_;
};
} // namespace

TEST_F(SmallLogDisk, FailedAppendLeavesTheLogByteForByteAndTheNextBatchStandsApart) {
    const std::string before = Log();
    try {
        Run(big);
        FAIL() << "the statement ran on a full disk";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot append to file " + LogPath() + ": Disk full");
    }
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Count(), 0);
    // A short batch still fits: 25 bytes of the first and 32 of this one stay within the first
    // page, provided the failed batch was cut off.
    Run("insert into t values (1)");
    EXPECT_EQ(Log(), before + "insert into t values (1)\r\nGo\r\n\r\n");
}

// A file goes to the log in pieces; one that fills the disk on the way is cut off again.
TEST_F(SmallLogDisk, AFileThatFillsTheDiskLeavesTheLogAsItWasAndDoesNotRun) {
    const std::string before = Log();
    home.Write("big.sql", big + ";\n");
    try {
        query.LoggedExecFile(home / "big.sql");
        FAIL() << "the file ran on a full disk";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot append to file " + LogPath() + ": Disk full");
    }
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Count(), 0);
}

TEST_F(SmallLogDisk, ReadOnlyDiskNamesTheLogAndLeavesItAsItWas) {
    const std::string before = Log();
    tiny.MakeReadOnly();
    try {
        Run("insert into t values (1)");
        FAIL() << "the statement ran with a read-only log";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot append to file " + LogPath() + ": File access denied");
    }
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Count(), 0);
}

// The other writer appends while the append waits for the lock (its call, as the wait hook sees
// it); the failed batch is then cut off under the lock, after the other's.
TEST_F(SmallLogDisk, FailedAppendWaitsForAnotherWriterAndKeepsItsBatch) {
    const std::string before = Log();
    const std::string other = "insert into t values (2)\r\nGo\r\n\r\n";
    TOtherWriter writer(home / "Temp/Modify.Sql");
    // The hook holds the lock that the append waits for, so it must let go before WaitEnded. Other
    // kinds of call pass straight through, which keeps the other writer's batch from being added
    // for them.
    SetWaitHook([&](TRunningCall& call) {
        if (call.Kind() == TCallKind::Log)
            writer.AppendAndUnlock(other);
        call.WaitEnded();
    });
    try {
        TLangQuery::AppendToLog("C:\\Temp\\Modify.Sql", SplitLines(big), SqliteDialect(), {});
        // Not FAIL, which would return at once and leave the hook installed with references to
        // locals that are gone.
        ADD_FAILURE() << "appended to a full disk";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot append to file " + LogPath() + ": Disk full");
    }
    SetWaitHook(nullptr);
    EXPECT_EQ(Log(), before + other);
}

// Without a database, so the process forks with one thread: a thread of a database's could hold
// the allocator's lock at the fork, which the child would then wait for for ever.
TEST(LogWriters, TwoAtOnceNeverInterleaveTheirBatches) {
    const TTempHome home;
    const int batches = 1000;
    ForceDirectories("C:\\Temp\\");
    const auto writer = [&](char letter) {
        // With the "Go" and the empty line that the log adds, each batch is five lines and 5312
        // bytes.
        const TStrings lines{std::string(300, letter), std::string(5000, letter), ""};
        for (int i = 0; i < batches; ++i)
            TLangQuery::AppendToLog("C:\\Temp\\Modify.Sql", lines, SqliteDialect(), {});
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaves without running destructors, so the child does not clean up the home that the
        // parent still uses, nor go on into the checks below.
        writer('a');
        ::_exit(0);
    }
    writer('b');
    int status = 0;
    // The log is read only after both writers have finished.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const TStrings lines = SplitLines(home.Read("Temp/Modify.Sql"));
    ASSERT_EQ(lines.Count(), 2 * batches * 5);
    int counts[2] = {0, 0};
    for (int i = 0; i < lines.Count(); i += 5) {
        const char letter = lines[i][0];
        const TStrings expected{std::string(300, letter), std::string(5000, letter), "", "Go", ""};
        TStrings batch;
        for (int k = i; k < i + 5; ++k)
            batch.Add(lines[k]);
        // Stops at a mixed batch before its letter is used as an index below; one that passes
        // starts with the letter of one of the writers.
        ASSERT_EQ(batch, expected) << "batch at line " << i;
        ++counts[letter - 'a'];
    }
    EXPECT_EQ(counts[0], batches);
    EXPECT_EQ(counts[1], batches);
}

TEST_F(Faults, TenMegabyteStatementIsLoggedByteForByteAndRuns) {
    Run("create table t(x)");
    const std::string value(10 * 1024 * 1024, 'q');
    const std::string sql = "insert into t values ('" + value + "')";
    Run(sql);
    EXPECT_EQ(query.RowsAffected(), 1);
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              "create table t(x)\r\nGo\r\n\r\n" + sql + "\r\nGo\r\n\r\n");
}

TEST_F(Faults, LockedDatabaseWaitsThenFailsWithNothingDone) {
    Run("create table t(x)");
    // A second connection to the same alias under its own name, so that its exclusive transaction
    // shuts out the fixture's connection.
    TDatabase other;
    other.SetAliasName("T");
    other.SetDatabaseName("OTHER");
    TQuery lock;
    lock.SetDatabaseName("OTHER");
    lock.SQL.Add("begin exclusive");
    lock.ExecSQL();
    try {
        Run("insert into t values (1);\ninsert into t values (2)");
        FAIL() << "ran against a locked database";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "database is locked");
    }
    // The lock has to last until the failure above has been seen; the rows are then counted over
    // the connection that held it.
    SetSqlText(lock, "rollback");
    lock.ExecSQL();
    SetSqlText(lock, "select count(*) from t");
    lock.Open();
    EXPECT_EQ(lock.Rows().Cell(0, 0).Bytes, "0");
}

TEST_F(Unprivileged, ReadOnlyLogRefusesAndTheStatementDoesNotRun) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes permission checks; langquery_unprivileged runs this";
    Run("create table t(x)");
    ::chmod((home / "Temp/Modify.Sql").c_str(), 0400);
    try {
        Run("insert into t values (1)");
        FAIL() << "wrote to a read-only log";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Cannot append to file " + (home / "Temp/Modify.Sql").string() +
                                       ": File access denied");
    }
    ::chmod((home / "Temp/Modify.Sql").c_str(), 0600);
    // Works again once the mode is restored, and the log compared below has no trace of the
    // refused batch.
    Run("insert into t values (2)");
    EXPECT_EQ(query.RowsAffected(), 1);
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              "create table t(x)\r\nGo\r\n\r\ninsert into t values (2)\r\nGo\r\n\r\n");
}

TEST_F(Unprivileged, ReadOnlyDatabaseFailsWithTheEngineText) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes permission checks; langquery_unprivileged runs this";
    Run("create table t(x)");
    // Permissions are checked when a file is opened, so a connection left open could still write
    // after the chmod.
    db.Close();
    ::chmod((home / ".config/vedrun/t.sqlite").c_str(), 0400);
    try {
        Run("insert into t values (1)");
        FAIL() << "wrote to a read-only database";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "attempt to write a readonly database");
    }
}
