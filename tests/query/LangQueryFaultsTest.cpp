#include "Database.h"
#include "DatabaseError.h"
#include "DrivePath.h"
#include "InOutError.h"
#include "LangQuery.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class Faults : public testing::Test {
protected:
    Faults() {
        home.Write(".config/vedrun/aliases.ini", "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n");
        db.SetAliasName("T");
        db.SetDatabaseName("DBVEDRUN");
        query.Name = "Iq";
        query.SetDatabaseName("DBVEDRUN");
    }
    void Run(const std::string& sql) {
        query.SQL.Clear();
        query.SQL.AddStrings(SplitLines(sql));
        query.LoggedExecSQL();
    }

    TTempHome home;
    TDatabase db;
    TLangQuery query;
};

using Unprivileged = Faults;
} // namespace

TEST_F(Faults, TwoWritersAtOnceNeverInterleaveTheirBatches) {
    const int batches = 1000;
    ForceDirectories("C:\\Temp\\");
    const auto writer = [&](char letter) {
        const TStrings lines{std::string(300, letter), std::string(5000, letter), ""};
        for (int i = 0; i < batches; ++i)
            TLangQuery::AppendToLog("C:\\Temp\\Modify.Sql", lines);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writer('a');
        ::_exit(0);
    }
    writer('b');
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const TStrings lines = SplitLines(home.Read("Temp/Modify.Sql"));
    ASSERT_EQ(lines.Count(), 2 * batches * 5);
    int counts[2] = {0, 0};
    for (int i = 0; i < lines.Count(); i += 5) {
        const char letter = lines[i][0];
        const TStrings expected{std::string(300, letter), std::string(5000, letter), "", "Go", ""};
        ASSERT_EQ(TStrings(std::vector<std::string>(lines.Lines().begin() + i,
                                                    lines.Lines().begin() + i + 5)),
                  expected)
            << "batch at line " << i;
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
    lock.SQL.Clear();
    lock.SQL.Add("rollback");
    lock.ExecSQL();
    lock.SQL.Clear();
    lock.SQL.Add("select count(*) from t");
    lock.Open();
    lock.FetchMore(1);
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
        EXPECT_EQ(error.Message(), "File access denied");
    }
    ::chmod((home / "Temp/Modify.Sql").c_str(), 0600);
    Run("insert into t values (2)");
    EXPECT_EQ(query.RowsAffected(), 1);
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              "create table t(x)\r\nGo\r\n\r\ninsert into t values (2)\r\nGo\r\n\r\n");
}

TEST_F(Unprivileged, ReadOnlyDatabaseFailsWithTheEngineText) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes permission checks; langquery_unprivileged runs this";
    Run("create table t(x)");
    db.Close();
    ::chmod((home / ".config/vedrun/t.sqlite").c_str(), 0400);
    try {
        Run("insert into t values (1)");
        FAIL() << "wrote to a read-only database";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "attempt to write a readonly database");
    }
}
