#include "PostgresScan.h"

#include <cctype>

namespace {
bool IsNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// Index just past the quoted text that starts at i (a doubled quote stays inside).
std::size_t SkipQuoted(const std::string& sql, std::size_t i, bool backslashEscapes) {
    const char quote = sql[i];
    for (++i; i < sql.size(); ++i) {
        if (backslashEscapes && sql[i] == '\\')
            ++i;
        else if (sql[i] == quote && i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else if (sql[i] == quote)
            return i + 1;
    }
    return sql.size();
}

std::size_t SkipBlockComment(const std::string& sql, std::size_t i) {
    int depth = 0;
    while (i < sql.size()) {
        if (sql.compare(i, 2, "/*") == 0) {
            ++depth;
            i += 2;
        } else if (sql.compare(i, 2, "*/") == 0) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return i;
}

// At a '$': index past the dollar-quoted text when one starts here, else past the '$' alone
// (a parameter $1, or a '$' inside a name).
std::size_t SkipDollar(const std::string& sql, std::size_t i) {
    if (i > 0 && (IsNameChar(sql[i - 1]) || sql[i - 1] == '$'))
        return i + 1;
    std::size_t end = i + 1;
    if (end < sql.size() && IsNameStart(sql[end]))
        while (end < sql.size() && IsNameChar(sql[end]))
            ++end;
    if (end >= sql.size() || sql[end] != '$')
        return i + 1;
    const std::string tag = sql.substr(i, end - i + 1);
    const auto close = sql.find(tag, end + 1);
    return close == std::string::npos ? sql.size() : close + tag.size();
}

bool StartsEscapeString(const std::string& sql, std::size_t quote) {
    return quote > 0 && (sql[quote - 1] == 'E' || sql[quote - 1] == 'e') &&
           (quote < 2 || !IsNameChar(sql[quote - 2]));
}

// Index past the token at i: quoted text, a comment, or one character.
std::size_t SkipToken(const std::string& sql, std::size_t i) {
    switch (sql[i]) {
    case '\'':
        return SkipQuoted(sql, i, StartsEscapeString(sql, i));
    case '"':
        return SkipQuoted(sql, i, false);
    case '$':
        return SkipDollar(sql, i);
    case '-':
        if (sql.compare(i, 2, "--") == 0) {
            const auto end = sql.find('\n', i);
            return end == std::string::npos ? sql.size() : end + 1;
        }
        return i + 1;
    case '/':
        return sql.compare(i, 2, "/*") == 0 ? SkipBlockComment(sql, i) : i + 1;
    default:
        return i + 1;
    }
}

bool IsBlankOrComment(const std::string& sql, std::size_t i) {
    return std::isspace(static_cast<unsigned char>(sql[i])) || sql.compare(i, 2, "--") == 0 ||
           sql.compare(i, 2, "/*") == 0;
}
} // namespace

TLastStatement SplitLastStatement(const std::string& sql) {
    std::size_t statementStart = 0; // just past the last semicolon that ended a statement
    std::size_t lastStart = 0;      // where the last statement with any content starts
    bool inStatement = false;       // content seen since statementStart
    int statements = 0;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size(); i = SkipToken(sql, i)) {
        const char c = sql[i];
        if (c == ';' && depth == 0) {
            statementStart = i + 1;
            inStatement = false;
            continue;
        }
        if (IsBlankOrComment(sql, i))
            continue;
        if (!inStatement) {
            ++statements;
            inStatement = true;
            lastStart = statementStart;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
    }
    if (statements < 2)
        return {{}, sql};
    return {sql.substr(0, lastStart), sql.substr(lastStart)};
}
