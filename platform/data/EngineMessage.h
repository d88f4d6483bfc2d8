#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// An engine's failure in the parts its own shell shows, for every driver alike.
struct TEngineMessage {
    std::string Primary;
    std::string Detail;
    std::string Hint;
    std::string Context;
    // Byte offset in the text the engine was given where it found the error; npos for none.
    std::size_t Position = std::string_view::npos;
};

// The message as psql lays it out: the primary text; for a position the line that holds it as
// "LINE n: …" with a caret under its column on the next line; then "DETAIL:  …", "HINT:  …" and
// "CONTEXT:  …" where the engine gave them. Lines count from firstLine, the line of text[0].
std::string WholeMessage(const TEngineMessage& message, std::string_view text, int firstLine = 1);

// The byte offset of a 1-based character position in UTF-8 text (PostgreSQL counts characters).
std::size_t Utf8Offset(std::string_view text, std::size_t characterPosition);
