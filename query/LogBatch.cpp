#include "LogBatch.h"

#include "Exception.h"
#include "SqlLexer.h"

#include <algorithm>
#include <utility>

namespace {
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// Appends the text with each LF made CR LF.
void WithCrLf(std::string_view text, std::string& out) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t lineFeed = std::min(text.find('\n', pos), text.size());
        out.append(text.substr(pos, lineFeed - pos));
        if (lineFeed < text.size())
            out += "\r\n";
        pos = lineFeed + 1;
    }
}

// The first piece that holds a byte; false when the pieces hold none.
bool FirstPiece(const TLogPieces& pieces, std::string& piece) {
    while (pieces(piece))
        if (!piece.empty())
            return true;
    return false;
}
} // namespace

std::string LogCancelledMessage(const std::filesystem::path& log, const char* when) {
    return "Cannot append to file " + log.string() + ": " + when +
           "; the command was cancelled, so nothing was logged and nothing ran";
}

void AppendLogBatch(const std::filesystem::path& log, const TLogPieces& pieces,
                    const std::function<void()>& admit, const TAppendFile::TGiveUp& giveUp) {
    std::string first;
    if (!FirstPiece(pieces, first)) {
        admit();
        return;
    }
    TAppendFile file(log);
    bool started = false;
    bool ended = false;
    bool lineEnded = true;
    const bool appended = file.Append(
        [&](std::string& piece) {
            if (ended)
                return false;
            if (!std::exchange(started, true))
                piece = std::move(first);
            else if (!pieces(piece)) {
                admit();
                piece = lineEnded ? "Go\r\n\r\n" : "\r\nGo\r\n\r\n";
                ended = true;
            }
            lineEnded = piece.empty() ? lineEnded : piece.ends_with('\n');
            return true;
        },
        giveUp);
    if (!appended)
        throw Exception(LogCancelledMessage(log, kLogHeld));
    file.Close();
}

TLogPieces EditorLines(std::string_view text, const TSqlDialect& dialect) {
    return [text, lexer = TSqlLexer(text, dialect), lastEnded = false](std::string& piece) mutable {
        TSqlToken token{};
        while (piece.size() < kPieceBytes && lexer.Next(token)) {
            const std::string_view bytes = text.substr(token.Begin, token.End - token.Begin);
            if (token.Kind == TSqlTokenKind::String || token.Kind == TSqlTokenKind::QuotedName)
                piece.append(bytes);
            else
                WithCrLf(bytes, piece);
        }
        if (!piece.empty())
            return true;
        if (std::exchange(lastEnded, true))
            return false;
        piece = "\r\n"; // the break of the last line, which the lines' text leaves out
        return true;
    };
}
