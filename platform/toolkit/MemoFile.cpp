#include "MemoFile.h"

#include "SlovenianCount.h"
#include "TextFileReader.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
constexpr TNounForms kCharacters{"znak", "znaka", "znaki", "znakov"};

std::size_t Utf8Characters(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

QString CountedCharacters(std::size_t count) {
    return Counted(static_cast<long long>(count), kCharacters);
}

std::string Describe(const std::string& text, const TOverlongLine& where) {
    const QString line =
        QString("Vrstica %1 %2 ").arg(where.Line).arg(QString::fromStdString(text));
    if (where.Unbroken > 0)
        return (line + QString("ima %1 zapored brez mesta za prelom; urejevalnik sprejme do %2 "
                               "brez preloma.")
                           .arg(CountedCharacters(where.Unbroken),
                                CountedCharacters(MaxMemoUnbrokenCharacters)))
            .toStdString();
    return (line +
            QString("ima %1; urejevalnik sprejme vrstice do %2.")
                .arg(CountedCharacters(where.Characters), CountedCharacters(MaxMemoLineCharacters)))
        .toStdString();
}

// The longest run between two places where the layout may break the line, by Qt's own reading
// of where a line may break; in UTF-16 units, which a letter outside the basic plane counts
// twice.
std::size_t LongestUnbrokenRun(std::string_view line) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return static_cast<std::size_t>(longest);
}

// Only a line of more bytes than a run may have can be too long either way.
std::optional<TOverlongLine> Overlong(std::string_view line, int number) {
    if (line.size() <= MaxMemoUnbrokenCharacters)
        return std::nullopt;
    const std::size_t characters = Utf8Characters(line);
    if (characters > MaxMemoLineCharacters)
        return TOverlongLine{number, characters};
    if (characters <= MaxMemoUnbrokenCharacters)
        return std::nullopt;
    const std::size_t unbroken = LongestUnbrokenRun(line);
    if (unbroken > MaxMemoUnbrokenCharacters)
        return TOverlongLine{number, characters, unbroken};
    return std::nullopt;
}
} // namespace

// The next LF and the next CR are each looked for once, by memchr, however the lines end.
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
        if (std::optional<TOverlongLine> overlong = Overlong(text.substr(start, end - start), line))
            return overlong;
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
