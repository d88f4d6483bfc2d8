/*
 * Cuts a message at its line feeds into views and marks a "LINE " line and the caret line right
 * below it as quoted, as a pair or not at all.
 */
#include "QuotedSql.h"

bool IsCaretLine(std::string_view line) {
    const std::size_t caret = line.find_first_not_of(' ');
    return caret != std::string_view::npos && caret + 1 == line.size() && line[caret] == '^';
}

std::vector<TMessageLine> MessageLines(std::string_view message) {
    std::vector<TMessageLine> lines;
    for (;;) {
        const std::size_t lineFeed = message.find('\n');
        // The views point into the caller's text, which must outlive them.
        lines.push_back({message.substr(0, lineFeed)});
        if (lineFeed == std::string_view::npos)
            break;
        message = message.substr(lineFeed + 1);
    }
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (IsCaretLine(lines[i].Text) && lines[i - 1].Text.starts_with("LINE "))
            lines[i - 1].Quoted = lines[i].Quoted = true;
    return lines;
}
