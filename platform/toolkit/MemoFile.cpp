#include "MemoFile.h"

#include "SlovenianCount.h"
#include "TextFileReader.h"

#include <algorithm>

namespace {
constexpr TNounForms kCharacters{"znak", "znaka", "znaki", "znakov"};

std::size_t Utf8Characters(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

std::string Describe(const std::string& text, const TOverlongLine& where) {
    return QString("Vrstica %1 %2 ima %3; urejevalnik sprejme vrstice do %4.")
        .arg(where.Line)
        .arg(QString::fromStdString(text),
             Counted(static_cast<long long>(where.Characters), kCharacters),
             Counted(static_cast<long long>(MaxMemoLineCharacters), kCharacters))
        .toStdString();
}
} // namespace

// A line of no more bytes than the limit has no more characters either, so only longer ones are
// counted. The next LF and the next CR are each looked for once, by memchr, however the lines end.
std::optional<TOverlongLine> FindOverlongLine(std::string_view text) {
    std::size_t lineFeed = text.find('\n');
    std::size_t carriageReturn = text.find('\r');
    int line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        if (lineFeed < start)
            lineFeed = text.find('\n', start);
        if (carriageReturn < start)
            carriageReturn = text.find('\r', start);
        const std::size_t end = std::min({lineFeed, carriageReturn, text.size()});
        const std::string_view content = text.substr(start, end - start);
        if (content.size() > MaxMemoLineCharacters) {
            const std::size_t characters = Utf8Characters(content);
            if (characters > MaxMemoLineCharacters)
                return TOverlongLine{line, characters};
        }
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return std::nullopt;
}

EOverlongLine::EOverlongLine(const std::string& text, const TOverlongLine& where)
    : Exception(Describe(text, where)) {}

std::string ReadMemoFile(const std::filesystem::path& file) {
    std::string text = ReadTextFile(file);
    if (const std::optional<TOverlongLine> where = FindOverlongLine(text))
        throw EOverlongLine("datoteke " + std::filesystem::absolute(file).string(), *where);
    return text;
}
