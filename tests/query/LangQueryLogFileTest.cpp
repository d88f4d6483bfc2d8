#include "DatabaseError.h"
#include "LangQuery.h"
#include "LockHolder.h"
#include "QueryRows.h"
#include "QueryText.h"
#include "RunningCall.h"
#include "SqliteQueryFixture.h"
#include "TextFileBlocks.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {
// The log as the user finds it on the disk: ~/Temp/Modify.Sql, after a first batch.
class LogFile : public TSqliteQueryFixture<TLangQuery> {
protected:
    void SetUp() override { Run("create table t(x)"); }
    ~LogFile() override { SetWaitHook(nullptr); }

    void Run(const std::string& sql) {
        SetSqlText(query, sql);
        query.LoggedExecSQL();
    }
    std::string Log() const { return home.Read("Temp/Modify.Sql"); }
    std::filesystem::path LogPath() const { return home / "Temp/Modify.Sql"; }
    long long Count() { return CountRows("DBVEDRUN", "t"); }
    // The failure's message of a command that must fail.
    static std::string FailureOf(const std::function<void()>& command) {
        try {
            command();
        } catch (const Exception& error) {
            return error.Message();
        }
        ADD_FAILURE() << "the command ran";
        return {};
    }
};

const std::string kInsert = "insert into t values (1);\ninsert into t values (2)";
std::string Locked(const std::filesystem::path& log) {
    return "Cannot append to file " + log.string() +
           ": another program holds its lock; the command was cancelled, so nothing was logged and "
           "nothing ran";
}
const std::string kLogged = "insert into t values (1);\r\ninsert into t values (2)\r\nGo\r\n\r\n";
} // namespace

// Opening a named pipe for writing waits for a reader, for ever when there is none.
TEST_F(LogFile, ALogThatIsNoRegularFileIsRefusedAtOnceNamingIt) {
    const struct {
        const char* kind;
        std::function<int(const char*)> make;
    } kinds[] = {
        {"a directory", [](const char* path) { return ::mkdir(path, 0700); }},
        {"a named pipe (FIFO)", [](const char* path) { return ::mkfifo(path, 0600); }},
    };
    home.Write("script.sql", kInsert);
    for (const auto& kind : kinds) {
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(kind.kind) + (fromFile ? ", a file run" : ", Start"));
            std::filesystem::remove(LogPath());
            ASSERT_EQ(kind.make(LogPath().c_str()), 0);
            const std::string failure = FailureOf([&] {
                if (fromFile)
                    query.LoggedExecFile(home / "script.sql");
                else
                    Run(kInsert);
            });
            EXPECT_EQ(failure, "Cannot append to file " + LogPath().string() + ": it is " +
                                   kind.kind + ", not a regular file");
            EXPECT_EQ(Count(), 0);
        }
    }
}

// The log is private (README), also one another program made or left readable.
TEST_F(LogFile, AnExistingLogIsMadePrivate) {
    for (const mode_t mode : {0644, 0640, 0606, 0700}) {
        SCOPED_TRACE(mode);
        const std::string before = Log();
        ASSERT_EQ(::chmod(LogPath().c_str(), mode), 0);
        Run("select 1");
        struct stat info {};
        ASSERT_EQ(::stat(LogPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(Log(), before + "select 1\r\nGo\r\n\r\n");
    }
}

// The wait for the lock is a call of its own, which the wait hook sees: "Izvajanje" names it
// by the log's path. Given up, it leaves the log and the database as they were; once the other
// program lets go, the batch goes to the log whole and runs. A wait that ignored the lock would
// find the cancel as it writes, and fail saying so.
TEST_F(LogFile, TheWaitForTheLockIsACallThatACancelGivesUpWithNothingRun) {
    const std::string before = Log();
    TLockHolder holder(LogPath());
    std::vector<std::string> waited;
    // Cancelled before the lock is first tried: the wait finds it held, and gives up.
    SetWaitHook([&](TRunningCall& call) {
        if (call.Kind() == TCallKind::Log) {
            waited.push_back(call.Subject());
            call.Cancel();
        }
        call.WaitEnded();
    });
    EXPECT_EQ(FailureOf([&] { Run(kInsert); }), Locked(LogPath()));
    EXPECT_EQ(waited, std::vector<std::string>{LogPath().string()});
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Count(), 0);

    SetWaitHook([&](TRunningCall& call) {
        if (call.Kind() == TCallKind::Log)
            holder.Release();
        call.WaitEnded();
    });
    Run(kInsert);
    EXPECT_EQ(query.RowsAffected(), 2);
    EXPECT_EQ(Log(), before + kLogged);
    EXPECT_EQ(Count(), 2);
}

// A file run writes its log on the call thread, after a first wait for the lock as above: should
// another program take the lock between the two, the command's cancel gives that wait up too.
TEST_F(LogFile, TheLogOfAFileGivesUpTheWaitForTheLockOnTheCommandsCancel) {
    const std::string before = Log();
    home.Write("script.sql", kInsert);
    TTextFileBlocks file(home / "script.sql");
    const TLockHolder holder(LogPath());
    EXPECT_EQ(FailureOf([&] {
                  TLangQuery::AppendFileToLog("C:\\Temp\\Modify.Sql", file, [] { return true; });
              }),
              Locked(LogPath()));
    EXPECT_EQ(Log(), before);
}
