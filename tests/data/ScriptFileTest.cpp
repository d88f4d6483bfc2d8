#include "DatabaseError.h"
#include "ServerTools.h"
#include "SqliteQueryFixture.h"
#include "TextFileBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {
constexpr std::size_t kBlock = TTextFileBlocks::BlockBytes;

int LinesBefore(const std::string& text, std::size_t pos) {
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
}

// A script file run from the disk on SQLite, checked against what the sqlite3 shell makes of
// the same statements.
class ScriptFile : public TSqliteQueryFixture<> {
protected:
    std::filesystem::path Database() const { return home / ".config/vedrun/t.sqlite"; }

    TFileRun Run(const std::string& script) {
        home.Write("script.sql", script);
        return query.ExecFile(
            home / "script.sql",
            [](TTextFileBlocks&, const std::function<void()>&, const std::function<bool()>&) {});
    }

    EScriptFileError FailureOf(const std::string& script) {
        try {
            Run(script);
        } catch (const EScriptFileError& error) {
            return error;
        }
        ADD_FAILURE() << "the file ran";
        return {EDatabaseError(""), {}, 0};
    }

    // The shell's dump of what the file made, and of what the shell itself makes of `shell`.
    std::string OurDump() const {
        return ToolOutput({"sqlite3", Database().string(), ".dump"}, home / ".");
    }
    std::string ShellDump(const std::string& shell) const {
        const std::filesystem::path other = home / "shell.sqlite";
        std::filesystem::remove(other);
        RunTool({"sqlite3", other.string()}, home / ".", shell);
        return ToolOutput({"sqlite3", other.string(), ".dump"}, home / ".");
    }

    void StartAfresh() {
        db.Close();
        std::filesystem::remove(Database());
    }
};

// Inserts into t, few and long as each commits on its own, then a comment that brings the text
// to `size` bytes exactly.
std::string FilledTo(std::string text, std::size_t size) {
    const std::string insert = "INSERT INTO t VALUES ('" + std::string(1 << 16, 'f') + "');\n";
    while (text.size() + insert.size() + 8 < size)
        text += insert;
    text += "--" + std::string(size - text.size() - 3, '.') + "\n";
    return text;
}

int Inserts(const std::string& text) {
    int count = 0;
    for (std::size_t pos = 0; (pos = text.find("INSERT INTO t ", pos)) != std::string::npos; ++pos)
        ++count;
    return count;
}
} // namespace

// Each statement stands across the end of the file's first block, `before` of its bytes in it.
TEST_F(ScriptFile, StatementsAcrossTheReadsOfTheFileRunAsTheShellRunsThem) {
    const struct {
        const char* statement;
        std::size_t before;
        bool batches = false; // lines GO, which the shell does not take
    } cases[] = {
        {"INSERT INTO t VALUES ('semi;colon\nGO\n;across');\n", 28},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO u VALUES (new.x, 'a;b'); "
         "UPDATE u SET z = 2 WHERE y = new.x; END;\nINSERT INTO t VALUES (-7);\n",
         80},
        {"INSERT INTO t VALUES ('čšž');\n", 23}, // inside the č
        {"/* a ; comment\nGO\n */ INSERT INTO t VALUES (0);\n", 5},
        {"INSERT INTO t VALUES (1);\nGO\nINSERT INTO t VALUES (2);\n", 27, true}, // inside "GO"
    };
    for (const auto& c : cases) {
        const std::string script =
            FilledTo("BEGIN;\nCREATE TABLE t(x);\nCREATE TABLE u(y, z);\n", kBlock - c.before) +
            c.statement + "COMMIT;\n";
        Run(script);
        std::string shell = script;
        if (c.batches)
            shell.erase(shell.find("\nGO\n"), 3);
        EXPECT_EQ(OurDump(), ShellDump(shell)) << c.statement;
        StartAfresh();
    }
}

TEST_F(ScriptFile, AStatementLongerThanABlockRunsWhole) {
    const std::string value(kBlock + kBlock / 2, 'x');
    const TFileRun run =
        Run("CREATE TABLE t(x);\nINSERT INTO t VALUES ('" + value + "'), ('y');\n");
    EXPECT_EQ(run.RowsChanged, 2);
    EXPECT_EQ(run.Statements, 2);
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(), "SELECT length(x) FROM t"}, home / "."),
              std::to_string(value.size()) + "\n1\n");
}

// A batch that GO repeats runs as often as it says, whatever block its line falls in; one too
// long to be held refuses the file before any of it runs.
TEST_F(ScriptFile, GoRepeatsItsBatchAcrossTheReadsAndALongBatchIsNotRepeated) {
    const std::string last = "INSERT INTO t VALUES (2);\n";
    std::string batches = "CREATE TABLE t(x);\nGO\n";
    int ones = 0;
    const std::string batch = "INSERT INTO t VALUES (1);\nGO\n" + std::string(1 << 14, '\n');
    for (; batches.size() + batch.size() + 100 < kBlock; ++ones)
        batches += batch;
    batches += "--" + std::string(kBlock - 2 - last.size() - batches.size() - 3, '.') + "\n";
    const std::string script = batches + last + "GO 3\n";
    ASSERT_EQ(script.find("GO 3"), kBlock - 2);
    Run(script);
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(), "SELECT x, count(*) FROM t GROUP BY x"},
                         home / "."),
              "1|" + std::to_string(ones) + "\n2|3\n");
    StartAfresh();

    const std::string longBatch =
        FilledTo("CREATE TABLE t(x);\n", kBlock + kBlock / 2) + "INSERT INTO t VALUES (3);\nGO 2\n";
    const EScriptFileError error = FailureOf(longBatch);
    const int line = LinesBefore(longBatch, longBatch.find("GO 2")) + 1;
    EXPECT_EQ(error.Message(), "Line " + std::to_string(line) +
                                   " runs the batch before it 2 times, but the batch is too long "
                                   "to be held while a file runs; none of the file was run. Split "
                                   "the batch, or open the file in the editor and run it from "
                                   "there\nFile " +
                                   (home / "script.sql").string() + ", line " +
                                   std::to_string(line) + ", column 1.");
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(), "SELECT count(*) FROM sqlite_master"},
                         home / "."),
              "0\n");
}

// Where the sqlite3 shell puts its caret: at the word after the one it did not expect.
TEST_F(ScriptFile, AFailureInALaterBlockNamesTheFilesLineAndColumn) {
    const std::string head = FilledTo("CREATE TABLE t(x);\n", 2 * kBlock + 100);
    const std::string failing = "  select 'č', 3 frm x;";
    const std::string script = head + "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);\n" +
                               failing + "\nINSERT INTO t VALUES (3);\n";
    const EScriptFileError error = FailureOf(script);
    const int line = LinesBefore(script, script.find(failing)) + 1;
    const int column = 1 + static_cast<int>(std::string("  select 'c', 3 frm ").size());
    EXPECT_EQ(error.Line(), line);
    EXPECT_EQ(error.Column(), column);
    EXPECT_EQ(error.File(), home / "script.sql");
    EXPECT_TRUE(error.Message().ends_with("File " + (home / "script.sql").string() + ", line " +
                                          std::to_string(line) + ", column " +
                                          std::to_string(column) + "."))
        << error.Message();
    // Each statement committed as it ran, as in the shell.
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(), "SELECT count(*) FROM t"}, home / "."),
              std::to_string(Inserts(head) + 2) + "\n");
}

// The code page is told from the whole file, and its line ends stay as they are, also where a
// block's end falls between CR and LF.
TEST_F(ScriptFile, AWindows1250FileIsReadFromItsCodePageWithItsLineEnds) {
    const std::string head = FilledTo("CREATE TABLE t(x);\n", kBlock - 7);
    Run(head + "SELECT\r\n1;\r\nINSERT INTO t VALUES ('a\r\nb\rc');\r\n" +
        "INSERT INTO t VALUES ('\x8amarje \xe8\x9a\x9e');\n");
    ASSERT_EQ(head.size() + std::string("SELECT\r").size(), kBlock) << "a block ends after CR";
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(),
                          "SELECT replace(x, char(10), '|') FROM t WHERE x LIKE 'a%'"},
                         home / "."),
              "a\r|b\rc\n");
    EXPECT_EQ(ToolOutput({"sqlite3", Database().string(), "SELECT x FROM t WHERE x LIKE '%marje%'"},
                         home / "."),
              "Šmarje čšž\n");
}

// A cancel while the file is being logged (the statements are counted meanwhile) gives the whole
// file up: none of it runs, and the failure says so.
TEST_F(ScriptFile, ACancelWhileTheFileIsLoggedRunsNoneOfIt) {
    home.Write("script.sql", FilledTo("CREATE TABLE t(x);\n", 3 * kBlock));
    try {
        query.ExecFile(home / "script.sql", [this](TTextFileBlocks& file,
                                                   const std::function<void()>&,
                                                   const std::function<bool()>&) {
            db.Connection().RequestCancel(); // "Prekliči", pressed while the log reads the file
            for (std::string text; file.Read(text); text.clear()) {
            }
        });
        ADD_FAILURE() << "the file ran";
    } catch (const EScriptFileError& error) {
        EXPECT_EQ(error.Kind(), TFailureKind::Cancelled) << error.Message();
        EXPECT_NE(error.Message().find("None of the file was run"), std::string::npos)
            << error.Message();
    }
    EXPECT_EQ(OurDump(), "PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\nCOMMIT;\n");
}

// A file without a statement is refused, as a text without one is, and nothing runs.
TEST_F(ScriptFile, AFileWithoutAStatementIsRefused) {
    for (const std::string script : {"", "-- a comment\n/* and another */\n"}) {
        const EScriptFileError error = FailureOf(script);
        EXPECT_EQ(error.Kind(), TFailureKind::Refused) << error.Message();
        EXPECT_NE(error.Message().find("No SQL statement available"), std::string::npos)
            << error.Message();
    }
}
