#include "DatabaseError.h"
#include "LangQuery.h"
#include "LockHolder.h"
#include "QueryRows.h"
#include "QueryText.h"
#include "RunningCall.h"
#include "SqliteQueryFixture.h"
#include "TestTime.h"
#include "TextFileBlocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

std::uint64_t SizeOf(const std::filesystem::path& file) {
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(file, unknown);
    return unknown ? 0 : size;
}

// Waits, bounded, for the file to grow to `size` bytes, woken by each change of it.
bool GrowsTo(const std::filesystem::path& file, std::uint64_t size) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, file.c_str(), IN_MODIFY) < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + Bound(std::chrono::seconds(60));
    bool grown = false;
    while (!(grown = SizeOf(file) >= size) && std::chrono::steady_clock::now() < deadline) {
        pollfd changed{watch, POLLIN, 0};
        if (::poll(&changed, 1, 1000) > 0) {
            char events[4096];
            (void)!::read(watch, events, sizeof events);
        }
    }
    ::close(watch);
    return grown;
}

// The program's log writer in a process of its own (log_append), appending one batch from a
// pipe that the test fills: it writes what it was given, then waits for more.
class TLogWriterProcess {
public:
    explicit TLogWriterProcess(const std::filesystem::path& log) {
        int pipe[2];
        EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
        const std::string path = log.string();
        char* const argv[] = {const_cast<char*>(LOG_APPEND), const_cast<char*>(path.c_str()),
                              nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, LOG_APPEND, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[0]);
        input_ = pipe[1];
    }
    ~TLogWriterProcess() {
        ::close(input_);
        if (pid_ > 0)
            Kill();
    }
    TLogWriterProcess(const TLogWriterProcess&) = delete;
    TLogWriterProcess& operator=(const TLogWriterProcess&) = delete;

    void Give(const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(input_, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(written, 0) << "the writer stopped reading";
            done += static_cast<std::size_t>(written);
        }
    }
    // True when SIGKILL ended it.
    bool Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool waited = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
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
                  TLangQuery::AppendFileToLog(
                      "C:\\Temp\\Modify.Sql", file, [] {}, [] { return true; });
              }),
              Locked(LogPath()));
    EXPECT_EQ(Log(), before);
}

// The one writer takes the editor's text and a file alike: what runs, also where it then fails,
// is logged and closed by "Go" and an empty line (the editor's lines ended by CR LF, the file's
// bytes as they stand); what is refused before any of it runs never reaches the log, which then
// stays byte for byte as it was.
TEST_F(LogFile, WhatRunsIsLoggedAndWhatIsRefusedBeforeRunningIsNotFromTheEditorOrAFile) {
    const std::string go = "Go\r\n\r\n";
    const struct {
        const char* what;
        std::string text;
        std::string fromEditor; // what the log gains
        std::string fromFile;
        bool fails;
    } cases[] = {
        {"LF lines", kInsert, kLogged,
         "insert into t values (1);\ninsert into t values (2)\r\n" + go, false},
        {"CR LF lines, the last ended", "insert into t values (1);\r\n",
         "insert into t values (1);\r\n" + go, "insert into t values (1);\r\n" + go, false},
        {"runs and fails", "insert into nosuch values (1)",
         "insert into nosuch values (1)\r\n" + go, "insert into nosuch values (1)\r\n" + go, true},
        {"a comment alone", "-- nothing to run\n", "", "", true},
        {"empty", "", "", "", true},
        {"blanks alone", " \n\t\r\n  ", "", "", true},
        // The log's lines end at LF: its Go goes on a line of its own after a lone CR.
        {"CR line ends", "insert into t values (1);\rinsert into t values (2);\r",
         "insert into t values (1);\r\ninsert into t values (2);\r\n" + go,
         "insert into t values (1);\rinsert into t values (2);\r\r\n" + go, false},
        {"a NUL byte", std::string("insert into t values (1);\n\0", 27), "", "", true},
    };
    home.Write("script.sql", "");
    for (const auto& example : cases) {
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(example.what) + (fromFile ? ", a file run" : ", Start"));
            const std::string before = Log();
            home.Write("script.sql", example.text);
            bool failed = false;
            try {
                if (fromFile)
                    query.LoggedExecFile(home / "script.sql");
                else
                    Run(example.text);
            } catch (const Exception&) {
                failed = true;
            }
            EXPECT_EQ(failed, example.fails);
            EXPECT_EQ(Log(), before + (fromFile ? example.fromFile : example.fromEditor));
        }
    }
}

// A batch whose writing did not end never ran: a writer killed half way leaves its torn batch,
// which the next append cuts off before it writes, so the log holds whole batches only.
TEST_F(LogFile, ABatchTornByAKilledWriterIsCutOffByTheNextAppend) {
    const std::string before = Log();
    std::string batch;
    while (batch.size() < (std::size_t{8} << 20))
        batch += "insert into t values (1);\n";
    TLogWriterProcess writer(LogPath());
    writer.Give(batch);
    ASSERT_TRUE(GrowsTo(LogPath(), before.size() + batch.size()));
    ASSERT_TRUE(writer.Kill());
    ASSERT_EQ(Log(), before + batch) << "the killed writer left its batch torn";
    Run("insert into t values (2)");
    EXPECT_EQ(Log(), before + "insert into t values (2)\r\nGo\r\n\r\n");
    EXPECT_EQ(Count(), 1);
}
