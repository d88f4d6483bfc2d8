#include "LangQuery.h"

#include "AppendFile.h"
#include "AsideCall.h"
#include "DrivePath.h"
#include "LogBatch.h"
#include "TextFileBlocks.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

TLangQuery::TLangQuery(void*) : TQuery() {}

TLangQuery::~TLangQuery() = default;

namespace {
const char* const kLogFolder = "C:\\Temp\\";
const char* const kLogFile = "C:\\Temp\\Modify.Sql";

// Runs work on the log off this thread, as a call that "Izvajanje" shows by the log's path;
// `cancelled` tells the work that it was cancelled there.
void OnTheLogAside(const std::filesystem::path& path,
                   const std::function<void(const std::function<bool()>& cancelled)>& work) {
    CallAside(TCallKind::Log, path.string(),
              [&](const TRunningCall& call) { work([&call] { return call.Cancelled(); }); });
}
} // namespace

// Logged once the text is checked: a text refused before any of it runs never reaches the log.
void TLangQuery::LoggedExecSQL() {
    ForceDirectories(kLogFolder);
    ExecSQL([this](const TSqlDialect& dialect, const std::vector<TScriptPart>& parts) {
        AppendToLog(kLogFile, SQL, dialect, parts);
    });
}

// The file's log is written on the call thread, where "Izvajanje" would show a wait for the
// lock as the file's reading: the wait for another program comes first, where it is named. A log
// not yet made has no lock to wait for.
TFileRun TLangQuery::LoggedExecFile(const std::filesystem::path& file) {
    ForceDirectories(kLogFolder);
    const std::filesystem::path path = NativePath(kLogFile);
    std::error_code unknown;
    if (std::filesystem::exists(path, unknown))
        OnTheLogAside(path, [&path](const std::function<bool()>& cancelled) {
            TAppendFile log(path);
            if (!log.AwaitUnlocked(cancelled))
                throw Exception(LogCancelledMessage(path, kLogHeld));
            log.Close();
        });
    return ExecFile(file, [](TTextFileBlocks& blocks, const std::function<void()>& admit,
                             const std::function<bool()>& cancelled) {
        AppendFileToLog(kLogFile, blocks, admit, cancelled);
    });
}

void TLangQuery::AppendToLog(const std::string& fileName, const TStrings& lines,
                             const TSqlDialect& dialect, const std::vector<TScriptPart>& parts) {
    if (lines.Count() == 0)
        return;
    const std::string_view text = lines.Text();
    const std::filesystem::path path = NativePath(fileName);
    // Off this thread: another program may hold the lock for long, or the disk take its time.
    OnTheLogAside(path, [&](const std::function<bool()>& cancelled) {
        const TLogPieces pieces = EditorLines(text, dialect, parts);
        AppendLogBatch(
            path,
            // The first piece is taken before the lock is awaited, where a cancel gives the
            // wait up.
            [&, first = true](std::string& piece) mutable {
                if (!std::exchange(first, false) && cancelled())
                    throw Exception(LogCancelledMessage(path, "it was being written"));
                return pieces(piece);
            },
            [] {}, cancelled);
    });
}

void TLangQuery::AppendFileToLog(const std::string& fileName, TTextFileBlocks& file,
                                 const std::function<void()>& admit,
                                 const std::function<bool()>& cancelled) {
    AppendLogBatch(
        NativePath(fileName), [&file](std::string& text) { return file.Read(text); }, admit,
        cancelled);
    file.Rewind();
}
