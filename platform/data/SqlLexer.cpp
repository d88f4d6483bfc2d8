#include "SqlLexer.h"

#include <cctype>

bool IsSqlNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

bool IsSqlNameChar(char c) {
    return IsSqlNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

bool TSqlLexer::Next(TSqlToken& token) {
    if (pos_ >= sql_.size())
        return false;
    const std::size_t begin = pos_;
    const TSqlTokenKind kind = Scan();
    token = TSqlToken{kind, begin, pos_};
    return true;
}

TSqlTokenKind TSqlLexer::Scan() {
    const char c = sql_[pos_];
    const char next = pos_ + 1 < sql_.size() ? sql_[pos_ + 1] : '\0';
    if (std::isspace(static_cast<unsigned char>(c))) {
        while (pos_ < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[pos_])))
            ++pos_;
        return TSqlTokenKind::Blank;
    }
    if (At("--") || (c == '#' && dialect_.HashComments)) {
        SkipToLineEnd();
        return TSqlTokenKind::Comment;
    }
    if (At("/*")) {
        SkipBlockComment();
        return TSqlTokenKind::Comment;
    }
    if (c == '\'') {
        SkipQuoted('\'', dialect_.BackslashEscapes);
        return TSqlTokenKind::String;
    }
    if ((c == 'E' || c == 'e') && next == '\'' && dialect_.EscapeStrings) {
        ++pos_;
        SkipQuoted('\'', true);
        return TSqlTokenKind::String;
    }
    if (c == '"') {
        SkipQuoted('"', dialect_.BackslashEscapes);
        return TSqlTokenKind::QuotedName;
    }
    if ((c == '[' && dialect_.BracketNames) || (c == '`' && dialect_.BacktickNames)) {
        SkipQuoted(c == '[' ? ']' : '`', false);
        return TSqlTokenKind::QuotedName;
    }
    if (c == '$' && dialect_.DollarQuotes && SkipDollarQuote())
        return TSqlTokenKind::String;
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(next)))) {
        SkipNumber();
        return TSqlTokenKind::Number;
    }
    if (IsSqlNameStart(c)) {
        SkipName();
        return TSqlTokenKind::Word;
    }
    if (c == ':' && next == ':') {
        pos_ += 2;
        return TSqlTokenKind::Other;
    }
    if (c == ':' && (IsSqlNameChar(next) && next != '$')) {
        ++pos_;
        SkipName();
        return TSqlTokenKind::Parameter;
    }
    ++pos_;
    if (c == '?' && dialect_.QuestionMarkers)
        return TSqlTokenKind::Parameter;
    return c == ';' ? TSqlTokenKind::Semicolon : TSqlTokenKind::Other;
}

// From an opening quote to just past its closing one; a doubled closing quote stays inside.
void TSqlLexer::SkipQuoted(char close, bool backslash) {
    for (++pos_; pos_ < sql_.size(); ++pos_) {
        const char c = sql_[pos_];
        if (backslash && c == '\\') {
            ++pos_;
        } else if (c == close) {
            if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == close) {
                ++pos_;
                continue;
            }
            ++pos_;
            return;
        }
    }
    pos_ = sql_.size();
}

void TSqlLexer::SkipToLineEnd() {
    const std::size_t end = sql_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? sql_.size() : end;
}

void TSqlLexer::SkipBlockComment() {
    int depth = 0;
    while (pos_ < sql_.size()) {
        if (At("/*") && (depth == 0 || dialect_.NestedComments)) {
            ++depth;
            pos_ += 2;
        } else if (At("*/")) {
            pos_ += 2;
            if (--depth == 0)
                return;
        } else {
            ++pos_;
        }
    }
}

// At a '$': true, past the whole dollar-quoted text, when one starts here; a parameter $1 or a
// '$' inside a name is no quote.
bool TSqlLexer::SkipDollarQuote() {
    std::size_t end = pos_ + 1;
    if (end < sql_.size() && IsSqlNameStart(sql_[end]))
        while (end < sql_.size() && IsSqlNameChar(sql_[end]) && sql_[end] != '$')
            ++end;
    if (end >= sql_.size() || sql_[end] != '$')
        return false;
    const std::string_view tag = sql_.substr(pos_, end - pos_ + 1);
    const std::size_t close = sql_.find(tag, end + 1);
    pos_ = close == std::string_view::npos ? sql_.size() : close + tag.size();
    return true;
}

void TSqlLexer::SkipName() {
    while (pos_ < sql_.size() && IsSqlNameChar(sql_[pos_]))
        ++pos_;
}

void TSqlLexer::SkipNumber() {
    while (pos_ < sql_.size()) {
        const char c = sql_[pos_];
        const bool sign =
            (c == '+' || c == '-') && (sql_[pos_ - 1] == 'e' || sql_[pos_ - 1] == 'E');
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && !sign)
            return;
        ++pos_;
    }
}
