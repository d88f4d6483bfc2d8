/*
 * Pulls a batch as pieces from a callback and hands them to the log file, so the whole logged text
 * need not be built in memory. The first piece that holds bytes is fetched before the file object
 * is made; the admission call comes after the last piece and before the closing "Go". EditorLines
 * builds such a callback for editor text: it finds the quoted ranges first, then keeps its
 * position between calls, so one callback serves one batch.
 */
#include "LogBatch.h"

#include "Exception.h"
#include "SqlLexer.h"

#include <algorithm>
#include <utility>

namespace {
// A soft limit of 4,194,304 bytes: a quoted text is copied in one go, so a piece can grow past it.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// Appends the text with each LF that no CR comes before made CR LF; `afterCr` tells whether the
// text before ended with CR.
void WithCrLf(std::string_view text, std::string& out, bool& afterCr) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t lineFeed = std::min(text.find('\n', pos), text.size());
        out.append(text.substr(pos, lineFeed - pos));
        // An LF at index 0 has its CR, if any, in the text before: "a\r" and then "\nb" must give
        // one CR LF, not CR CR LF.
        const bool paired = lineFeed > 0 ? text[lineFeed - 1] == '\r' : afterCr;
        if (lineFeed < text.size())
            out += paired ? "\n" : "\r\n";
        pos = lineFeed + 1;
    }
    if (!text.empty())
        afterCr = text.back() == '\r';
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
        // A batch without bytes still has to be admitted, but the log is not opened for it.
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
                // Called while Append is still running, so an exception from here passes through
                // it before "Go" is handed over.
                admit();
                piece = lineEnded ? "Go\r\n\r\n" : "\r\nGo\r\n\r\n";
                ended = true;
            }
            // An empty piece says nothing about the line, so the answer from the piece before
            // stands.
            lineEnded = piece.empty() ? lineEnded : piece.ends_with('\n');
            return true;
        },
        giveUp);
    if (!appended)
        throw Exception(LogCancelledMessage(log, kLogHeld));
    file.Close();
}

namespace {
// Where a line break inside quotes stands, in order: the quoted texts of the statements that
// hold one.
std::vector<std::pair<std::size_t, std::size_t>>
QuotedBreaks(std::string_view text, const TSqlDialect& dialect,
             const std::vector<TScriptPart>& parts) {
    std::vector<std::pair<std::size_t, std::size_t>> quoted;
    for (const TScriptPart& part : parts)
        for (const TSqlStatement& statement : part.Texts) {
            // Statement offsets count from their part and token offsets from their statement: part
            // 100, statement 5 and token 7 to 20 give the range 112 to 125 in the text.
            const std::size_t begin = part.Begin + statement.Begin;
            const std::string_view sql = text.substr(begin, statement.End - statement.Begin);
            if (sql.find('\n') == std::string_view::npos)
                continue;
            TSqlLexer lexer(sql, dialect);
            for (TSqlToken token{}; lexer.Next(token);)
                if ((token.Kind == TSqlTokenKind::String ||
                     token.Kind == TSqlTokenKind::QuotedName) &&
                    sql.substr(token.Begin, token.End - token.Begin).find('\n') !=
                        std::string_view::npos)
                    quoted.emplace_back(begin + token.Begin, begin + token.End);
        }
    return quoted;
}
} // namespace

TLogPieces EditorLines(std::string_view text, const TSqlDialect& dialect,
                       const std::vector<TScriptPart>& parts) {
    // Only a view of the text is captured, so the text must outlive the returned function.
    return [text, quoted = QuotedBreaks(text, dialect, parts), next = std::size_t{0},
            done = std::size_t{0}, afterCr = false, lastEnded = false](std::string& piece) mutable {
        while (piece.size() < kPieceBytes && done < text.size()) {
            if (next < quoted.size() && quoted[next].first <= done) {
                const std::string_view bytes =
                    text.substr(done, quoted[next].second - done); // kept as it ran
                piece.append(bytes);
                afterCr = !bytes.empty() && bytes.back() == '\r';
                done = quoted[next++].second;
                continue;
            }
            // Plain text runs to the next quoted range, the size limit or the end, whichever is
            // nearest. A cut between CR and LF does no harm, as afterCr carries over.
            const std::size_t until =
                std::min({next < quoted.size() ? quoted[next].first : text.size(),
                          done + kPieceBytes, text.size()});
            WithCrLf(text.substr(done, until - done), piece, afterCr);
            done = until;
        }
        if (!piece.empty())
            return true;
        // The text "a\nb" gives "a\r\nb", then a lone "\r\n", then false.
        if (std::exchange(lastEnded, true))
            return false;
        piece = "\r\n"; // the break of the last line, which the lines' text leaves out
        return true;
    };
}
