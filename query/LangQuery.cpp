#include "LangQuery.h"

#include "AppendFile.h"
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

// Appends one batch: the text as `next` gives it, piece by piece (false once it has ended), its
// line breaks made CR LF, a break after a last line that lacks one, then "Go" and an empty line.
void AppendBatch(const std::string& fileName, const std::function<bool(std::string&)>& next) {
    TAppendFile log(NativePath(fileName));
    bool lineEnded = true;
    bool ended = false;
    std::string text;
    log.Append([&](std::string& piece) {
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
    });
    log.Close();
}
} // namespace

void TLangQuery::LoggedExecSQL() {
    ForceDirectories(kLogFolder);
    AppendToLog(kLogFile, SQL);
    ExecSQL();
}

TFileRun TLangQuery::LoggedExecFile(const std::filesystem::path& file) {
    ForceDirectories(kLogFolder);
    return ExecFile(file, [](TTextFileBlocks& blocks) { AppendFileToLog(kLogFile, blocks); });
}

void TLangQuery::AppendToLog(const std::string& fileName, const TStrings& lines) {
    if (lines.Count() == 0)
        return;
    const std::string_view text = lines.Text();
    std::size_t done = 0;
    bool lastEnded = false;
    AppendBatch(fileName, [&](std::string& piece) {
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
    });
}

void TLangQuery::AppendFileToLog(const std::string& fileName, TTextFileBlocks& file) {
    AppendBatch(fileName, [&file](std::string& text) { return file.Read(text); });
    file.Rewind();
}
