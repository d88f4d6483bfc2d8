/*
 * Finds the place in a statement that a syntax error speaks of and rebuilds the error to point
 * there. The line number and the quoted text are cut from the message, then the text is looked for
 * on that line of the statement. When either is missing or they do not match, no place is given
 * and the error goes back as it came.
 */
#include "NearAtLine.h"

#include "EngineMessage.h"

#include <cctype>

namespace {
constexpr std::string_view kNear = "near '";
constexpr std::string_view kAtLine = "' at line ";

// The 1-based line named after "' at line "; 0 for none.
int NamedLine(std::string_view message, std::size_t at) {
    int line = 0;
    // Stopping at a million keeps the number below ten million, so a long run of digits cannot
    // overflow the int.
    for (std::size_t i = at + kAtLine.size();
         i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])) &&
         line < 1000000;
         ++i)
        line = line * 10 + (message[i] - '0');
    return line;
}

std::size_t LineStart(std::string_view text, int line) {
    std::size_t start = 0;
    for (int n = 1; n < line && start != std::string_view::npos; ++n) {
        start = text.find('\n', start);
        start = start == std::string_view::npos ? start : start + 1;
    }
    return start;
}
} // namespace

std::size_t NearAtLineOffset(std::string_view message, std::string_view statement) {
    const std::size_t near = message.find(kNear);
    // Searched from the end, since the quoted statement text may hold the same words.
    const std::size_t at = message.rfind(kAtLine);
    // The marker must follow the opening quote, or the length subtracted below would wrap around.
    if (near == std::string_view::npos || at == std::string_view::npos || at < near + kNear.size())
        return std::string_view::npos;
    // The server counts the lines from the statement's first character that is not a blank.
    const std::size_t first = statement.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::string_view::npos;
    statement.remove_prefix(first);
    const int line = NamedLine(message, at);
    const std::size_t start = line > 0 ? LineStart(statement, line) : std::string_view::npos;
    if (start == std::string_view::npos)
        return std::string_view::npos;
    const std::string_view rest = message.substr(near + kNear.size(), at - near - kNear.size());
    // An empty quote means the statement ended too soon, so the place is its end.
    if (rest.empty())
        return first + statement.size();
    // The server quotes the rest of the statement, cut short; its first line finds it.
    const std::size_t found = statement.find(rest.substr(0, rest.find('\n')), start);
    const std::size_t lineEnd = statement.find('\n', start);
    // The match must begin on the named line, as the same text further down would mislead. On the
    // last line lineEnd is npos, which lets through a match found anywhere after start.
    return found != std::string_view::npos && found <= lineEnd ? first + found
                                                               : std::string_view::npos;
}

EDatabaseError PlacedNearAtLine(const EDatabaseError& error, const TStatementText& statement) {
    const std::size_t offset = NearAtLineOffset(error.Message(), statement.Text);
    if (offset == std::string_view::npos)
        return error;
    TEngineMessage message;
    message.Primary = error.Message();
    message.Position = offset;
    // The engine's code is carried over, so callers that test it see the same failure.
    return EDatabaseError(WholeMessage(message, statement.Text, statement.Line), error.EngineCode(),
                          offset);
}
