/*
 * Lays out an engine's failure as text: WholeMessage joins the parts that are present, and
 * PositionLines turns a byte offset into a line number, an excerpt and a caret. Offsets are bytes
 * while columns and widths count UTF-8 characters, so the caret stays right after letters of
 * several bytes.
 */
#include "EngineMessage.h"

#include <algorithm>

namespace {
// psql's window onto a long line: this many characters at most, the caret well inside it.
constexpr std::size_t kShownCharacters = 60;
constexpr std::size_t kRightOfCaret = 10;

bool StartsCharacter(char c) {
    // Continuation bytes in UTF-8 have the form 10xxxxxx; any other byte begins a character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Up to count characters of the line from character `from` on; a tab shows as one space, so the
// caret stays under its column.
std::string Characters(std::string_view line, std::size_t from, std::size_t count) {
    std::string shown;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (StartsCharacter(line[i]))
            ++seen;
        // Continuation bytes leave the count as it is, so they are skipped or copied together with
        // their first byte.
        if (seen <= from)
            continue;
        if (seen > from + count)
            break;
        shown += line[i] == '\t' ? ' ' : line[i];
    }
    return shown;
}

std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

std::string PositionLines(std::string_view text, std::size_t position, int firstLine) {
    position = std::min(position, text.size());
    // The search starts one byte before the position, so an error at a line break belongs to the
    // line it ends.
    const std::size_t lineStart = text.rfind('\n', position == 0 ? 0 : position - 1);
    const std::size_t begin =
        lineStart == std::string_view::npos || position == 0 ? 0 : lineStart + 1;
    std::size_t end = text.find('\n', begin);
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(begin, end - begin);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const int number =
        firstLine + static_cast<int>(std::count(text.begin(), text.begin() + begin, '\n'));
    const std::size_t column = CharacterCount(text.substr(begin, position - begin));
    const std::size_t length = CharacterCount(line);

    std::size_t from = 0;
    // Column 70 of a line of 100 gives from = 80 - 60 + 3 = 23: "...", characters 23 to 76, "...",
    // 60 in all, with the caret at 50 after the label.
    if (length > kShownCharacters && column + kRightOfCaret > kShownCharacters)
        from = std::min(column + kRightOfCaret, length) - kShownCharacters + 3;
    const bool cutLeft = from > 0;
    const std::size_t room = kShownCharacters - (cutLeft ? 3 : 0);
    // Near the line's end nothing is cut on the right: column 95 of 100 gives from = 43, and the
    // 57 characters left just fill the room.
    const bool cutRight = length - from > room;
    const std::string shown = (cutLeft ? "..." : "") +
                              Characters(line, from, cutRight ? room - 3 : room) +
                              (cutRight ? "..." : "");
    const std::string label = "LINE " + std::to_string(number) + ": ";
    const std::size_t indent = label.size() + (cutLeft ? 3 : 0) + (column - from);
    return label + shown + "\n" + std::string(indent, ' ') + "^";
}
} // namespace

std::string WholeMessage(const TEngineMessage& message, std::string_view text, int firstLine) {
    std::string whole = message.Primary;
    if (message.Position != std::string_view::npos)
        whole += "\n" + PositionLines(text, message.Position, firstLine);
    for (const auto& [label, value] :
         {std::pair{"DETAIL", &message.Detail}, std::pair{"HINT", &message.Hint},
          std::pair{"CONTEXT", &message.Context}})
        if (!value->empty())
            whole += std::string("\n") + label + ":  " + *value;
    return whole;
}

std::size_t Utf8Offset(std::string_view text, std::size_t characterPosition) {
    std::size_t seen = 0;
    // In "čb" position 2 gives offset 2, as č takes two bytes; position 0 or one past the end
    // gives the text's size.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (StartsCharacter(text[i]) && ++seen == characterPosition)
            return i;
    return text.size();
}
