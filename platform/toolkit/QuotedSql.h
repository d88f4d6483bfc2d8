#pragma once
#include <string_view>
#include <vector>

// An engine's pointer under the line of SQL it quotes: blanks, then one caret.
bool IsCaretLine(std::string_view line);

// A line of a message, and whether it is a line of SQL the message quotes ("LINE 2: ...") or the
// caret line under it: their columns mean something.
struct TMessageLine {
    std::string_view Text;
    bool Quoted = false;
};

// The lines of a message, split at its line feeds.
std::vector<TMessageLine> MessageLines(std::string_view message);
