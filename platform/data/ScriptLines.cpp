/*
 * Reads script text line by line for a scanner that hands in byte offsets and goes on at the
 * offset it gets back. The free functions keep no state: they look back from the offset to see
 * whether a word starts its line, and forward to the line break. An empty result means the word is
 * to be read as something else, while a refusal is thrown with its line and the kind Refused.
 * `line` is the caller's count, used for those errors alone. TPsqlCommands remembers a key from
 * one command to the next, and TCopyWatch flags from one word to the next.
 */
#include "ScriptLines.h"

#include "DatabaseError.h"
#include "DeclaredEncoding.h"
#include "SqlKeywords.h"

#include <charconv>

namespace {
bool IsLineBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t SkipLineBlanks(std::string_view sql, std::size_t pos) {
    while (pos < sql.size() && IsLineBlank(sql[pos]))
        ++pos;
    return pos;
}

// Where the line holding pos ends: at its '\n', or the text's end.
std::size_t LineEnd(std::string_view sql, std::size_t pos) {
    const std::size_t end = sql.find('\n', pos);
    return end == std::string_view::npos ? sql.size() : end;
}

// `lineEnd` must be the offset of a '\n' or the text's size. A last line without a break gives the
// size, which ends the callers' loops.
std::size_t AfterLine(std::string_view sql, std::size_t lineEnd) {
    return lineEnd < sql.size() ? lineEnd + 1 : sql.size();
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (IsLineBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (IsLineBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool StartsLine(std::string_view sql, std::size_t pos) {
    while (pos > 0 && IsLineBlank(sql[pos - 1]))
        --pos;
    return pos == 0 || sql[pos - 1] == '\n';
}

// A count after "GO": 1 when none stands there; none when it is not a whole number above 0.
std::optional<int> GoCount(std::string_view sql, std::size_t& pos) {
    // from_chars leaves `runs` at 1 where no digits stand. "GO 0", "GO -1" and a number too large
    // for an int give none, and `pos` moves only past a count that was accepted.
    int runs = 1;
    const char* first = sql.data() + pos;
    const auto [last, error] = std::from_chars(first, sql.data() + sql.size(), runs);
    if (last == first)
        return 1;
    if (error != std::errc() || runs < 1)
        return std::nullopt;
    pos += static_cast<std::size_t>(last - first);
    return runs;
}
} // namespace

// For "GO 3\r\nSELECT" with the word at [0, 2), the count is read at 3, `pos` passes the '\r' to
// the '\n' at 5, and Next is 6. "GO 3x" stops at the x and gives none.
std::optional<TGoLine> GoLine(std::string_view sql, std::size_t begin, std::size_t end) {
    if (!IsWord(sql.substr(begin, end - begin), "GO") || !StartsLine(sql, begin))
        return std::nullopt;
    std::size_t pos = SkipLineBlanks(sql, end);
    const std::optional<int> runs = GoCount(sql, pos);
    if (!runs)
        return std::nullopt;
    pos = SkipLineBlanks(sql, pos);
    // A comment may hold anything, so the rest of the line is skipped, its '\r' included.
    if (sql.substr(pos, 2) == "--")
        pos = LineEnd(sql, pos);
    if (pos < sql.size() && sql[pos] == '\r')
        ++pos;
    if (pos < sql.size() && sql[pos] != '\n')
        return std::nullopt;
    return TGoLine{*runs, AfterLine(sql, pos)};
}

// Takes off one line break at most, so blank lines further up stay. In "SELECT 1\r\n  GO" the GO
// at 12 gives 10, then 9, then 8, just past the 1.
std::size_t TextEndBefore(std::string_view sql, std::size_t begin) {
    while (begin > 0 && IsLineBlank(sql[begin - 1]))
        --begin;
    if (begin > 0 && sql[begin - 1] == '\n')
        --begin;
    if (begin > 0 && sql[begin - 1] == '\r')
        --begin;
    return begin;
}

TPsqlCommand ReadPsqlCommand(std::string_view sql, std::size_t begin) {
    const std::size_t end = LineEnd(sql, begin);
    std::size_t name = begin + 1;
    // Stopping at '\r' keeps it out of the name of a command without an argument, which would
    // otherwise match no known name.
    while (name < end && !IsLineBlank(sql[name]) && sql[name] != '\r')
        ++name;
    return {sql.substr(begin + 1, name - begin - 1), Trimmed(sql.substr(name, end - name)),
            AfterLine(sql, end)};
}

std::optional<std::string> TPsqlCommands::Take(const TPsqlCommand& command, int line) {
    const std::string where =
        "Line " + std::to_string(line) + " holds psql's command \\" + std::string(command.Name);
    if (command.Name == "restrict" && !command.Argument.empty()) {
        // Copied, as the argument is only a view into the text; a later \restrict replaces the
        // key.
        key_ = command.Argument;
        return std::nullopt;
    }
    if (command.Name == "unrestrict" && key_ && *key_ == command.Argument) {
        key_.reset();
        return std::nullopt;
    }
    // A name that DeclaredEncoding does not take falls through to the last refusal, as does a
    // \restrict without a key.
    if (command.Name == "encoding")
        if (std::optional<std::string> encoding =
                DeclaredEncoding("\\encoding " + std::string(command.Argument)))
            return encoding;
    if (command.Name == "unrestrict")
        throw EDatabaseError(where + " with a key that no \\restrict before it gave, which psql "
                                     "refuses too; none of the text was run. Mend the key")
            .OnLine(line)
            .OfKind(TFailureKind::Refused);
    throw EDatabaseError(where + ", which only psql runs: VEDRUN runs SQL, so none of the text "
                                 "was run. Remove the line, or run the script with psql -f")
        .OnLine(line)
        .OfKind(TFailureKind::Refused);
}

// Words must come in order, with Starts() called between statements; the first word decides
// whether the later ones matter.
void TCopyWatch::Take(std::string_view word) {
    if (words_++ == 0)
        copy_ = IsWord(word, "COPY");
    else if (copy_) {
        // Tested before `from_` is updated, since it tells of the word before: STDIN counts only
        // straight after FROM. Once set, the answer survives the words that follow.
        fromStdin_ = fromStdin_ || (from_ && IsWord(word, "STDIN"));
        from_ = IsWord(word, "FROM");
    }
}

// Compared exactly but for a '\r' at the end: a blank before or after the mark makes the line
// data.
bool EndsCopyData(std::string_view line) {
    return WithoutCarriageReturn(line) == "\\.";
}

// "COPY t FROM STDIN;\n1\n\\.\nSELECT 1;" with `end` 18 gives Begin 19, End 21 and Next 24, so the
// last row keeps its line break. Where the mark comes first, Begin equals End.
TCopyLines CopyLines(std::string_view sql, std::size_t end, int line) {
    const std::size_t rest = LineEnd(sql, end);
    if (!Trimmed(sql.substr(end, rest - end)).empty())
        throw EDatabaseError("Line " + std::to_string(line) +
                             ": the data of a COPY … FROM STDIN start on the line after it, but "
                             "more text follows its semicolon there; none of the text was run. "
                             "Move that text to a line of its own")
            .OnLine(line)
            .OfKind(TFailureKind::Refused);
    const std::size_t begin = AfterLine(sql, rest);
    for (std::size_t pos = begin; pos < sql.size();) {
        const std::size_t lineEnd = LineEnd(sql, pos);
        if (EndsCopyData(sql.substr(pos, lineEnd - pos)))
            return {begin, pos, AfterLine(sql, lineEnd)};
        pos = AfterLine(sql, lineEnd);
    }
    return {begin, sql.size(), sql.size()};
}

std::optional<TDelimiterLine> DelimiterLine(std::string_view sql, std::size_t begin,
                                            std::size_t end, int line) {
    if (!IsWord(sql.substr(begin, end - begin), "DELIMITER") || !StartsLine(sql, begin))
        return std::nullopt;
    const std::size_t lineEnd = LineEnd(sql, end);
    std::string_view delimiter = Trimmed(sql.substr(end, lineEnd - end));
    // The first word alone counts: "DELIMITER ;; x" sets ";;". The result is a view into the text,
    // which must outlive it.
    delimiter = delimiter.substr(0, delimiter.find_first_of(" \t"));
    if (delimiter.empty())
        throw EDatabaseError("Line " + std::to_string(line) +
                             ": DELIMITER names no statement end; none of the text was run. "
                             "Write the end after it, as DELIMITER ;;")
            .OnLine(line)
            .OfKind(TFailureKind::Refused);
    return TDelimiterLine{delimiter, AfterLine(sql, lineEnd)};
}

// Only the opening characters are compared; whatever else the line holds is skipped with it.
std::optional<std::size_t> SandboxLine(std::string_view sql, std::size_t begin) {
    if (!sql.substr(begin).starts_with("/*M!999999\\-") || !StartsLine(sql, begin))
        return std::nullopt;
    return AfterLine(sql, LineEnd(sql, begin));
}

void RefuseMariaDbCommand(std::string_view sql, std::size_t begin, int line) {
    // Case matters here: "\n" is refused, while "\N" passes.
    static constexpr std::string_view kCommands = "?cdeGghnPpRqrsTtuCWw#.!";
    const bool backslash = sql[begin] == '\\' && begin + 1 < sql.size() &&
                           kCommands.find(sql[begin + 1]) != std::string_view::npos;
    // May lie past the text's end; sql[end] is read only once the six letters have matched. The
    // blank required after them lets a longer word such as "source_id" through, and StartsLine
    // lets a column named source pass in mid-line.
    const std::size_t end = begin + 6;
    const bool source = IsWord(sql.substr(begin, 6), "SOURCE") && StartsLine(sql, begin) &&
                        (end == sql.size() || IsLineBlank(sql[end]));
    if (!backslash && !source)
        return;
    const std::string command(backslash ? sql.substr(begin, 2) : sql.substr(begin, 6));
    throw EDatabaseError("Line " + std::to_string(line) + " holds the mariadb client's command " +
                         command +
                         ", which only the client runs: VEDRUN runs SQL, so none of "
                         "the text was run. Remove the line, or run the script with the "
                         "mariadb client")
        .OnLine(line)
        .OfKind(TFailureKind::Refused);
}
