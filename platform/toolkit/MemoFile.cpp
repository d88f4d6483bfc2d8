/*
 * Loads a text file for the editor, refusing one that the editor would alter or lay out too
 * slowly. ReadMemoFile takes the text in through ReadWhole, then checks line lengths, characters
 * and line breaks in turn, and turns the breaks into line feeds last, keeping aside which kind
 * they were. The first check that fails ends the load with an exception whose Slovenian message
 * gives the reason, so the caller gets a complete text or none. FindOverlongLine works on text
 * alone and also serves pasted text in TMemo.
 */
#include "MemoFile.h"

#include "SlovenianCount.h"
#include "Strings.h"
#include "TextCensus.h"
#include "TextFileBlocks.h"
#include "TextFileReader.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
// Slovenian has a form for one, for two, for three and four, and for the rest: 1 znak, 2 znaka, 3
// znaki, 5 znakov.
constexpr TNounForms kCharacters{"znak", "znaka", "znaki", "znakov"};

std::size_t Utf8Characters(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char byte) {
        // A UTF-8 continuation byte has the form 10xxxxxx; each other byte starts a character. "č"
        // is C4 8D, so its two bytes count as one.
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

QString CountedCharacters(std::size_t count) {
    return Counted(static_cast<long long>(count), kCharacters);
}

std::string Describe(const std::string& text, const TOverlongLine& where) {
    // The text goes in after the number, and the rest of the sentence has its placeholders filled
    // before it is joined on, so a "%1" in a file's name stays as it is.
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
    // The end of the text is a boundary too, so the last run is measured before -1 ends the loop.
    // A space belongs to the run before it: "a bcd" has boundaries at 2 and 5, runs of 2 and 3,
    // and gives 3.
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return static_cast<std::size_t>(longest);
}

// Only a line of more bytes than a run may have can be too long either way.
std::optional<TOverlongLine> Overlong(std::string_view line, int number) {
    // A character takes at least one byte of UTF-8, and so does a UTF-16 unit, so the byte count
    // bounds both measures and spares short lines any further work.
    if (line.size() <= MaxMemoUnbrokenCharacters)
        return std::nullopt;
    const std::size_t characters = Utf8Characters(line);
    // Unbroken stays 0 here, by which Describe knows to report the line's length rather than a
    // run.
    if (characters > MaxMemoLineCharacters)
        return TOverlongLine{number, characters};
    // Just the lines of 100,001 to 1,000,000 characters go on to the search for breaks, which
    // needs a UTF-16 copy of the line.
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
        // A position is looked up again only once the line start has passed it. One not found is
        // npos, which is below no start, so a text without CR is scanned for it a single time.
        if (lineFeed < start)
            lineFeed = text.find('\n', start);
        if (carriageReturn < start)
            carriageReturn = text.find('\r', start);
        const std::size_t end = std::min({lineFeed, carriageReturn, text.size()});
        if (std::optional<TOverlongLine> overlong = Overlong(text.substr(start, end - start), line))
            return overlong;
        // In "ab\r\ncd" the first line ends at 2 and the next starts at 4, past both characters of
        // the break. A last line without a break puts start one past the size, which ends the
        // loop; after a closing break no empty line is examined.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return std::nullopt;
}

EOverlongLine::EOverlongLine(const std::string& text, const TOverlongLine& where)
    : Exception(Describe(text, where)) {}

namespace {
const char* const kSaveAsUtf8 = "Shranite jo kot UTF-8 ali na njenem začetku določite kodiranje "
                                "(SET client_encoding, SET NAMES).";

QString PlaceText(TTextPlace place) {
    return QString("v vrstici %1, stolpec %2").arg(place.Line).arg(place.Column);
}

// Why the file's run would refuse it too, worded for its opening: no "Zaženi datoteko ..." helps.
std::pair<QString, QString> WhyRefused(const ETextRefused& error) {
    switch (error.Why()) {
    case ETextRefused::TWhy::NulBytes:
        return {"ima bajte NUL, kot jih nima nobena besedilna datoteka",
                "Odprite besedilno datoteko."};
    case ETextRefused::TWhy::HidingEncoding:
        return {QString("določa kodiranje odjemalca %1, v katerega znakih se lahko skriva bajt "
                        "narekovaja ali poševnice nazaj, zato je VEDRUN ne more razrezati na "
                        "stavke")
                    .arg(QString::fromStdString(error.Encoding())),
                "Zaženite jo s psql -f ali jo shranite kot UTF-8."};
    case ETextRefused::TWhy::MixedUtf8:
        return {QString("ima znake UTF-8 in tudi bajte, ki niso UTF-8 (prvi tak bajt je %1), zato "
                        "njenega kodiranja ni mogoče ugotoviti")
                    .arg(PlaceText(error.Place())),
                kSaveAsUtf8};
    case ETextRefused::TWhy::NotText:
        return {QString("ni besedilo v UTF-8 ali Windows-1250 (prvi bajt, ki ni UTF-8, je %1)")
                    .arg(PlaceText(error.Place())),
                kSaveAsUtf8};
    // This reason takes the wording after the switch, as would any value without a case of its
    // own.
    case ETextRefused::TWhy::NotUtf16:
        break;
    }
    return {"ni besedilo UTF-16, kot pravi njen začetek", "Shranite jo kot UTF-8."};
}

[[noreturn]] void RefuseOpening(const std::filesystem::path& file, const ETextRefused& error) {
    const auto [why, advice] = WhyRefused(error);
    // One arg call fills all three places at once, so a "%2" within the path is not taken for a
    // placeholder.
    throw Exception(
        QString("Datoteka %1 %2: urejevalnik je ni odprl, njegovo besedilo je ostalo "
                "nespremenjeno. %3")
            .arg(QString::fromStdString(std::filesystem::absolute(file).string()), why, advice)
            .toStdString());
}

std::string ReadWhole(const std::filesystem::path& file) {
    TTextFileBlocks blocks(file);
    // The size is checked before anything is examined or reserved, so a huge file costs no memory
    // for its text.
    if (blocks.Size() > MaxTextFileBytes)
        throw EUnheldFile(QString("Datoteka %1 je za urejevalnik prevelika (ima več kot 256 MB).")
                              .arg(QString::fromStdString(blocks.Path().string()))
                              .toStdString());
    // Only a refusal raised by Examine is reworded for the editor; what the other calls throw
    // passes through unchanged.
    try {
        blocks.Examine();
    } catch (const ETextRefused& error) {
        RefuseOpening(file, error);
    }
    std::string text;
    // With the file's size and a block more reserved at once, a text that stays within that is not
    // moved as it grows.
    text.reserve(static_cast<std::size_t>(blocks.Size()) + TTextFileBlocks::BlockBytes);
    while (blocks.Read(text)) {
    }
    return text;
}

int LineOf(std::string_view text, std::size_t at) {
    // Counts line feeds alone. That suits CrLfBreaks, which stops at the first break that differs:
    // those before it are all LF or all CR LF, one line feed each.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

[[noreturn]] void Refuse(const std::filesystem::path& file, const QString& why) {
    throw EUnheldFile(
        QString("Datoteka %1 %2: urejevalnik je ne more odpreti nespremenjene.")
            .arg(QString::fromStdString(std::filesystem::absolute(file).string()), why)
            .toStdString());
}

// Whether every line break is CR LF (true) or LF (false); raises where they differ, or a CR
// stands alone.
bool CrLfBreaks(const std::filesystem::path& file, std::string_view text) {
    const std::size_t firstBreak = text.find_first_of("\r\n");
    // A text without breaks counts as LF. A lone CR as the first break sets this to true, and the
    // loop then refuses it, as it is no pair.
    const bool crLf = firstBreak != std::string_view::npos && text[firstBreak] == '\r';
    for (std::size_t at = firstBreak; at != std::string_view::npos;
         at = text.find_first_of("\r\n", at + 1)) {
        const bool pair = text.substr(at, 2) == "\r\n";
        if (pair != crLf || (text[at] == '\r' && !pair))
            Refuse(file, QString("ima v vrstici %1 konec vrstice, drugačen od prvega (LF, CR LF "
                                 "ali sam CR)")
                             .arg(LineOf(text, at)));
        // Steps over the LF of a pair, which would otherwise be met next as a break of its own and
        // refused.
        at += pair ? 1 : 0;
    }
    return crLf;
}

void RefuseUnheld(const std::filesystem::path& file, std::string_view text) {
    TTextCensus census;
    census.TakeLetters(text, 0);
    if (const std::optional<std::uint64_t> at = census.FirstNonUtf8())
        Refuse(file, QString("ima v vrstici %1 bajte, ki niso znaki UTF-8 (binarne podatke ali "
                             "besedilo v kodiranju, ki ga določa sama)")
                         .arg(LineOf(text, static_cast<std::size_t>(*at))));
    // MemoLines turns both separators into line feeds when it reads the memo back, so a file
    // holding them would not come out as it went in. U+2028 is looked for first and is the one
    // named if both occur.
    for (const std::string_view separator : {"\u2028", "\u2029"})
        if (const std::size_t at = text.find(separator); at != std::string_view::npos)
            Refuse(file, QString("ima v vrstici %1 ločilo vrstic ali odstavkov (U+2028, U+2029), "
                                 "ki bi ga urejevalnik spremenil v prelom vrstice")
                             .arg(LineOf(text, at)));
}
} // namespace

TMemoFile ReadMemoFile(const std::filesystem::path& file) {
    std::string text = ReadWhole(file);
    if (const std::optional<TOverlongLine> where = FindOverlongLine(text))
        throw EOverlongLine("datoteke " + std::filesystem::absolute(file).string(), *where);
    RefuseUnheld(file, text);
    // The breaks must be judged before WithLineFeeds makes them alike, and before the text is
    // moved from.
    const bool crLf = CrLfBreaks(file, text);
    return {WithLineFeeds(std::move(text)), crLf};
}
