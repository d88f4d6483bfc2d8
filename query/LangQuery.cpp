#include "LangQuery.h"

#include "AppendFile.h"
#include "DrivePath.h"
#include "TextFileBlocks.h"

TLangQuery::TLangQuery(void*) : TQuery() {}

TLangQuery::~TLangQuery() = default;

namespace {
const char* const kLogFolder = "C:\\Temp\\";
const char* const kLogFile = "C:\\Temp\\Modify.Sql";

// Appends the text with each line break made CR LF; `last` is the character before the text,
// and then its own last.
void WithCrLf(std::string_view text, char& last, std::string& out) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t lineFeed = text.find('\n', pos);
        if (lineFeed == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, lineFeed - pos));
        if ((lineFeed > 0 ? text[lineFeed - 1] : last) != '\r')
            out += '\r';
        out += '\n';
        pos = lineFeed + 1;
    }
    if (!text.empty())
        last = text.back();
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
    char last = '\n';
    std::string text;
    bool ended = false;
    log.FlushWith([&](std::string& piece) {
        if (ended)
            return false;
        text.clear();
        if (file.Read(text)) {
            WithCrLf(text, last, piece);
            return true;
        }
        piece = last == '\n' ? "Go\r\n\r\n" : "\r\nGo\r\n\r\n";
        ended = true;
        return true;
    });
    log.Close();
    file.Rewind();
}
