#include "LangQuery.h"

#include "AppendFile.h"
#include "DrivePath.h"
#include "TextFileBlocks.h"

#include <algorithm>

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
    TAppendFile log(NativePath(fileName));
    for (const std::string& line : lines.Lines())
        log.WriteLine(line);
    log.WriteLine("Go");
    log.WriteLine("");
    log.Flush();
    log.Close();
}

void TLangQuery::AppendFileToLog(const std::string& fileName, TTextFileBlocks& file) {
    TAppendFile log(NativePath(fileName));
    bool lineEnded = true;
    std::string text;
    bool ended = false;
    log.FlushWith([&](std::string& piece) {
        if (ended)
            return false;
        text.clear();
        if (file.Read(text)) {
            WithCrLf(text, piece);
            lineEnded = text.empty() ? lineEnded : text.ends_with('\n');
            return true;
        }
        piece = lineEnded ? "Go\r\n\r\n" : "\r\nGo\r\n\r\n";
        ended = true;
        return true;
    });
    log.Close();
    file.Rewind();
}
