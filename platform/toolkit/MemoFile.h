#pragma once
#include "Exception.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What the editor takes of one line. It wraps its lines, and Qt 6.4 lays out a run of text with no
// place to break in a time that grows with the square of the run's length, a line with places to
// break in a time that grows with the line's. Measured offscreen and under Xvfb alike (the same
// figures), 485 pixels wide: a line with no break takes 0.38 s at 100,000 characters, 1.5 s at
// 200,000, 5.8 s at 400,000 and 37 s at 1,000,000; with the editor's SQL colours 0.6 s at 100,000.
// A line of SQL values ("(1,'ime1'),", as a mariadb-dump's INSERT of about a megabyte), coloured,
// takes 0.08 s at 100,000, 0.75 s at 1,000,000, 11 s at 12,000,000.
constexpr std::size_t MaxMemoLineCharacters = 1'000'000;
constexpr std::size_t MaxMemoUnbrokenCharacters = 100'000;

// A line longer than the editor takes: its number, from 1, its length in characters, and where
// that is within the limit, its longest run of characters with no place to break.
struct TOverlongLine {
    int Line;
    std::size_t Characters;
    std::size_t Unbroken = 0;
};

// The first line of UTF-8 text longer than MaxMemoLineCharacters, or with a run longer than
// MaxMemoUnbrokenCharacters where Qt's layout finds no place to break it. Lines end at LF,
// CR LF or a CR alone, as the editor takes them.
std::optional<TOverlongLine> FindOverlongLine(std::string_view text);

// A text the editor does not take for one of its lines; the message names the text, the line and
// its length.
class EOverlongLine : public Exception {
public:
    // `text` names the text as it follows "Vrstica 3 ": "datoteke /pot/dump.sql".
    EOverlongLine(const std::string& text, const TOverlongLine& where);
};

// A file the editor cannot hold so that "Start" sends what a file run of it sends; the message
// names the file and the place.
class EUnheldFile : public Exception {
public:
    using Exception::Exception;
};

// A file's text as the editor holds it: what a file run of it sends (TTextFileBlocks), each line
// break LF, where CrLf they are all CR LF in the file.
struct TMemoFile {
    std::string Text;
    bool CrLf = false;
};

// Raises EOverlongLine where a line is too long for the editor; EUnheldFile where the file is
// larger than it takes, the text is no UTF-8 (binary data, an encoding the file declares), holds
// U+2028 or U+2029 (the editor's own breaks) or line ends of more than one kind; Exception, in
// the editor's words, where TTextFileBlocks refuses the text, as a run of the file does too.
TMemoFile ReadMemoFile(const std::filesystem::path& file);
