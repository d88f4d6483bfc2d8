#include "LangQuery.h"

#include "AppendFile.h"
#include "AsideCall.h"
#include "DrivePath.h"
#include "TextFileBlocks.h"

#include <algorithm>
#include <functional>
#include <string_view>

TLangQuery::TLangQuery(void*) : TQuery() {}

TLangQuery::~TLangQuery() = default;

namespace {
const char* const kLogFolder = "C:\\Temp\\";
const char* const kLogFile = "C:\\Temp\\Modify.Sql";

// Appends the text, whose lines end in LF alone, with each line break made CR LF.
void WithCrLf(std::string_view text, std::string& out) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t lineFeed = std::min(text.find('\n', pos), text.size());
        out.append(text.substr(pos, lineFeed - pos));
        if (lineFeed < text.size())
            out += "\r\n";
        pos = lineFeed + 1;
    }
}
constexpr std::size_t kLogPieceBytes = std::size_t{4} << 20;

// The failure of a command cancelled before its batch was logged.
std::string CancelledMessage(const std::filesystem::path& path, const char* when) {
    return "Cannot append to file " + path.string() + ": " + when +
           "; the command was cancelled, so nothing was logged and nothing ran";
}
const char* const kHeld = "another program holds its lock";

// Runs work on the log off this thread, as a call that "Izvajanje" shows by the log's path;
// `cancelled` tells the work that it was cancelled there.
void OnTheLogAside(const std::filesystem::path& path,
                   const std::function<void(const std::function<bool()>& cancelled)>& work) {
    CallAside(TCallKind::Log, path.string(),
              [&](const TRunningCall& call) { work([&call] { return call.Cancelled(); }); });
}

// Appends one batch: the text as `next` gives it, piece by piece (false once it has ended), its
// line breaks made CR LF, a break after a last line that lacks one, then "Go" and an empty line.
void AppendBatch(const std::filesystem::path& path, const std::function<bool(std::string&)>& next,
                 const TAppendFile::TGiveUp& giveUp) {
    TAppendFile log(path);
    bool lineEnded = true;
    bool ended = false;
    std::string text;
    const bool appended = log.Append(
        [&](std::string& piece) {
            if (ended)
                return false;
            text.clear();
            if (next(text)) {
                WithCrLf(text, piece);
                lineEnded = text.empty() ? lineEnded : text.ends_with('\n');
                return true;
            }
            piece = lineEnded ? "Go\r\n\r\n" : "\r\nGo\r\n\r\n";
            ended = true;
            return true;
        },
        giveUp);
    if (!appended)
        throw Exception(CancelledMessage(path, kHeld));
    log.Close();
}
} // namespace

void TLangQuery::LoggedExecSQL() {
    ForceDirectories(kLogFolder);
    AppendToLog(kLogFile, SQL);
    ExecSQL();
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
                throw Exception(CancelledMessage(path, kHeld));
            log.Close();
        });
    return ExecFile(file, [](TTextFileBlocks& blocks, const std::function<bool()>& cancelled) {
        AppendFileToLog(kLogFile, blocks, cancelled);
    });
}

void TLangQuery::AppendToLog(const std::string& fileName, const TStrings& lines) {
    if (lines.Count() == 0)
        return;
    const std::string_view text = lines.Text();
    const std::filesystem::path path = NativePath(fileName);
    // Off this thread: another program may hold the lock for long, or the disk take its time.
    OnTheLogAside(path, [&](const std::function<bool()>& cancelled) {
        std::size_t done = 0;
        bool lastEnded = false;
        AppendBatch(
            path,
            [&](std::string& piece) {
                if (cancelled())
                    throw Exception(CancelledMessage(path, "it was being written"));
                if (done < text.size()) {
                    piece = text.substr(done, kLogPieceBytes);
                    done += piece.size();
                    return true;
                }
                if (lastEnded)
                    return false;
                piece = "\n"; // the break of the last line, which the lines' text leaves out
                lastEnded = true;
                return true;
            },
            cancelled);
    });
}

void TLangQuery::AppendFileToLog(const std::string& fileName, TTextFileBlocks& file,
                                 const std::function<bool()>& cancelled) {
    AppendBatch(
        NativePath(fileName), [&file](std::string& text) { return file.Read(text); }, cancelled);
    file.Rewind();
}
