#include "ScriptFileRun.h"

#include "Driver.h"
#include "ScriptRunner.h"
#include "ScriptWindows.h"
#include "StatementError.h"
#include "TextFileBlocks.h"

#include <algorithm>
#include <atomic>
#include <future>

namespace {
int Percent(const TTextFileBlocks& file) {
    return file.Size() == 0 ? 100 : static_cast<int>(file.Done() * 100 / file.Size());
}

// The file is read through twice before it runs: its code page, then the log with the count
// beside it. The window shows the share of those readings done, the slower of the two for the
// second, and a cancel gives them up.
constexpr const char* kNoneRun = "None of the file was run: the command was cancelled";

void ThrowIfCancelled(const TDriverConnection& connection) {
    if (connection.Book().CancelRequested())
        throw EDatabaseError(kNoneRun, TFailureKind::Cancelled);
}

void WatchExamining(TDriverConnection& connection, TTextFileBlocks& file) {
    file.OnBlock = [&connection, &file] {
        ThrowIfCancelled(connection);
        connection.Book().ShowFileRead(Percent(file) / 2);
    };
}

// How far the log and the count have read, each set by its own thread.
struct TSecondReading {
    std::atomic<std::uint64_t> Logged{0};
    std::atomic<std::uint64_t> Counted{0};

    void Show(TDriverConnection& connection, std::uint64_t size) const {
        const std::uint64_t done = std::min(Logged.load(), Counted.load());
        connection.Book().ShowFileRead(size == 0 ? 100 : 50 + static_cast<int>(done * 50 / size));
    }
};

// From here on a cancel stops the engine, as in any script, and the window shows how far the run
// has read the file.
void WatchRun(TDriverConnection& connection, TTextFileBlocks& file) {
    file.OnBlock = [&connection, &file] { connection.Book().ShowFileRead(Percent(file)); };
    connection.Book().ShowFileRead(0);
}

int Characters(std::string_view utf8) {
    return static_cast<int>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The failure placed in the file: where it names a place in the window, by that place's line and
// column, else by its line.
EScriptFileError InFile(const EDatabaseError& error, const TScriptWindow* window,
                        const std::filesystem::path& path) {
    int line = error.Line();
    int column = 1;
    if (window && error.Position() <= window->Text.size()) {
        const std::string_view text = std::string_view(window->Text).substr(0, error.Position());
        const std::size_t lineBreak = text.rfind('\n');
        line = window->Line + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        column =
            1 + Characters(text.substr(lineBreak == std::string_view::npos ? 0 : lineBreak + 1));
    }
    const std::string place =
        line > 0 ? ", line " + std::to_string(line) + ", column " + std::to_string(column)
                 : std::string();
    return EScriptFileError(error.WithNote("File " + path.string() + place + ".").OnLine(line),
                            path, column);
}

// Before the log, as nothing of the file runs.
void RefuseBytesNotCarried(const TDriverConnection& connection, TTextFileBlocks& file) {
    if (connection.CarriesAnyBytes())
        return;
    if (const std::optional<std::string> place = file.FirstNonUtf8())
        throw EDatabaseError("The file holds bytes that are not UTF-8 (on " + *place +
                             "), as raw BLOBs or a declared encoding do, which this way to the "
                             "engine (ODBC) cannot carry unchanged; none of it was run. Dump "
                             "BLOBs with mariadb-dump --hex-blob, or reach MariaDB through its "
                             "own driver (DRIVER = MARIADB)");
}

int CountStatements(const TDriverConnection& connection, TTextFileBlocks& file) {
    TScriptWindows windows(file, connection.Dialect());
    for (TScriptWindow window; windows.Next(window);) {
    }
    return windows.Statements();
}

// The log's writing mostly waits on the disk, so the statements are counted meanwhile, from a
// reader of their own; the log is kept once the count admits the file. A log that fails stops the
// count, and its failure is the one raised.
int LogAndCount(TDriverConnection& connection, TTextFileBlocks& file,
                const std::function<void(const std::function<void()>& admit)>& logged) {
    std::atomic<bool> logFailed{false};
    TSecondReading reading;
    file.OnBlock = [&] {
        ThrowIfCancelled(connection);
        reading.Logged = file.Done();
        reading.Show(connection, file.Size());
    };
    TTextFileBlocks reader(file);
    reader.OnBlock = [&] {
        if (logFailed)
            throw EDatabaseError(kNoneRun, TFailureKind::Cancelled);
        ThrowIfCancelled(connection);
        reading.Counted = reader.Done();
        reading.Show(connection, file.Size());
    };
    std::future<int> count = std::async(
        std::launch::async, [&connection, &reader] { return CountStatements(connection, reader); });
    int statements = -1;
    const auto admit = [&] {
        if (statements >= 0)
            return;
        statements = 0; // asked once: the count's failure stays the one raised
        statements = count.get();
        if (statements == 0)
            throw EDatabaseError("No SQL statement available", TFailureKind::Refused);
    };
    try {
        logged(admit);
        admit();
    } catch (...) {
        logFailed = true;
        if (statements < 0)
            count.wait();
        throw;
    }
    return statements;
}

TFileRun Run(TDriverConnection& connection, TTextFileBlocks& file, int statements) {
    TScriptWindows windows(file, connection.Dialect());
    TFileRun run{-1, statements, file.Size()};
    TScriptKept kept;
    for (TScriptWindow window; windows.Next(window);) {
        std::function<std::string_view()> more;
        if (window.CopyOpen)
            more = [&windows] { return windows.CopyMore(); };
        try {
            AddRowsChanged(run.RowsChanged,
                           ExecuteScriptPiece(connection, window.Text, window.Parts, kept, more));
        } catch (const EDatabaseError& error) {
            throw InFile(error, &window, file.Path());
        }
    }
    return run;
}
} // namespace

TFileRun ExecuteScriptFile(TDriverConnection& connection, TTextFileBlocks& file,
                           const std::function<void(const std::function<void()>& admit)>& logged) {
    int statements = 0;
    WatchExamining(connection, file);
    try {
        file.Examine();
        RefuseBytesNotCarried(connection, file);
        statements = LogAndCount(connection, file, logged);
    } catch (const EDatabaseError& error) {
        throw InFile(error, nullptr, file.Path());
    }
    connection.Book().CountStatements(statements);
    WatchRun(connection, file);
    return Run(connection, file, statements);
}
