#include "SqlLexer.h"

#include <utility>

bool TSqlLexer::Next(TSqlToken& token) {
    if (pos_ >= sql_.size())
        return false;
    const std::size_t begin = pos_;
    const TSqlTokenKind kind = Scan();
    token = TSqlToken{kind, begin, pos_};
    return true;
}

TSqlTokenKind TSqlLexer::Scan() {
    if (open_.Kind != TSqlTokenKind::Blank)
        return Resume();
    const char c = sql_[pos_];
    const char next = pos_ + 1 < sql_.size() ? sql_[pos_ + 1] : '\0';
    if (IsSqlBlank(c)) {
        while (pos_ < sql_.size() && IsSqlBlank(sql_[pos_]))
            ++pos_;
        return TSqlTokenKind::Blank;
    }
    if (AtDashComment() || (c == '#' && dialect_.HashComments)) {
        SkipToLineEnd();
        return TSqlTokenKind::Comment;
    }
    if (c == '/' && next == '*') {
        if (SkipCodeOpener())
            return TSqlTokenKind::CodeMark;
        pos_ += 2;
        SkipBlockComment(1);
        return TSqlTokenKind::Comment;
    }
    if (c == '*' && next == '/' && open_.Code) {
        pos_ += 2;
        open_.Code = false;
        return TSqlTokenKind::CodeMark;
    }
    if (c == '\'') {
        ++pos_;
        return SkipQuoted(TSqlTokenKind::String, '\'', dialect_.BackslashEscapes);
    }
    if ((c == 'E' || c == 'e') && next == '\'' && dialect_.EscapeStrings) {
        pos_ += 2;
        return SkipQuoted(TSqlTokenKind::String, '\'', true);
    }
    if (c == '"') {
        ++pos_;
        return SkipQuoted(TSqlTokenKind::QuotedName, '"', dialect_.BackslashEscapes);
    }
    if ((c == '[' && dialect_.BracketNames) || (c == '`' && dialect_.BacktickNames)) {
        ++pos_;
        return SkipQuoted(TSqlTokenKind::QuotedName, c == '[' ? ']' : '`', false);
    }
    if (c == '$' && dialect_.DollarQuotes && SkipDollarQuote())
        return TSqlTokenKind::String;
    if (IsSqlDigit(c) || (c == '.' && IsSqlDigit(next))) {
        SkipNumber();
        return TSqlTokenKind::Number;
    }
    if (IsSqlNameStart(c)) {
        SkipName();
        return TSqlTokenKind::Word;
    }
    return Single(c, next);
}

// "--" opens a comment; where the dialect wants a blank or a control character after it, the end
// of the text counts as one, as the engine reads its text up to a NUL.
bool TSqlLexer::AtDashComment() const {
    if (!At("--"))
        return false;
    if (!dialect_.DashBlank || pos_ + 2 >= sql_.size())
        return true;
    const char after = sql_[pos_ + 2];
    return after == ' ' || IsSqlControl(after);
}

// At "/*": past "/*!" or "/*M!" and the server version after it (five digits, or six), where the
// dialect runs what such a comment holds as code.
bool TSqlLexer::SkipCodeOpener() {
    if (!dialect_.CodeComments)
        return false;
    std::size_t end = pos_ + 2;
    if (end < sql_.size() && sql_[end] == 'M')
        ++end;
    if (end >= sql_.size() || sql_[end] != '!')
        return false;
    ++end;
    std::size_t digits = 0;
    while (digits < 6 && end + digits < sql_.size() && IsSqlDigit(sql_[end + digits]))
        ++digits;
    pos_ = end + (digits >= 5 ? digits : 0);
    open_.Code = true;
    return true;
}

// A token of one or two characters. A marker's name starts with a letter: [1:2] is a slice, as
// is any colon inside brackets where the dialect has slices.
TSqlTokenKind TSqlLexer::Single(char c, char next) {
    if (c == ':' && next == ':') {
        pos_ += 2;
        return TSqlTokenKind::Other;
    }
    ++pos_;
    if (c == ':' && IsSqlNameStart(next) && open_.Brackets == 0) {
        SkipName();
        return TSqlTokenKind::Parameter;
    }
    if (dialect_.ArraySlices && c == '[')
        ++open_.Brackets;
    if (dialect_.ArraySlices && c == ']' && open_.Brackets > 0)
        --open_.Brackets;
    if (c == '?' && dialect_.QuestionMarkers)
        return TSqlTokenKind::Parameter;
    return c == ';' ? TSqlTokenKind::Semicolon : TSqlTokenKind::Other;
}

// At the start of a text that starts inside quoted text or a comment: to the end of it.
TSqlTokenKind TSqlLexer::Resume() {
    TSqlOpen open = std::exchange(open_, {.Code = open_.Code, .Brackets = open_.Brackets});
    if (open.Kind == TSqlTokenKind::Comment)
        SkipBlockComment(open.Depth);
    else if (!open.Tag.empty())
        SkipToTag(std::move(open.Tag));
    else
        SkipQuoted(open.Kind, open.Close, open.Backslash);
    return open.Kind;
}

// At the end of the text inside quoted text or a comment: what the next piece starts in, inside
// the code comment and brackets around it.
void TSqlLexer::LeaveOpen(TSqlOpen quote) {
    quote.Code = open_.Code;
    quote.Brackets = open_.Brackets;
    open_ = std::move(quote);
}

// From just past an opening quote to just past its closing one; a doubled closing quote stays
// inside.
TSqlTokenKind TSqlLexer::SkipQuoted(TSqlTokenKind kind, char close, bool backslash) {
    for (; pos_ < sql_.size(); ++pos_) {
        const char c = sql_[pos_];
        if (backslash && c == '\\') {
            ++pos_;
        } else if (c == close) {
            if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == close) {
                ++pos_;
                continue;
            }
            ++pos_;
            return kind;
        }
    }
    pos_ = sql_.size();
    LeaveOpen({.Kind = kind, .Close = close, .Backslash = backslash});
    return kind;
}

void TSqlLexer::SkipToLineEnd() {
    const std::size_t end = sql_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? sql_.size() : end;
}

// From just inside a comment that depth openings hold open.
void TSqlLexer::SkipBlockComment(int depth) {
    while (pos_ < sql_.size()) {
        if (At("/*") && dialect_.NestedComments) {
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
    LeaveOpen({.Kind = TSqlTokenKind::Comment, .Depth = depth});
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
    std::string tag(sql_.substr(pos_, end - pos_ + 1));
    pos_ = end + 1;
    SkipToTag(std::move(tag));
    return true;
}

// From inside dollar-quoted text to just past its closing tag.
void TSqlLexer::SkipToTag(std::string tag) {
    const std::size_t close = sql_.find(tag, pos_);
    if (close != std::string_view::npos) {
        pos_ = close + tag.size();
        return;
    }
    pos_ = sql_.size();
    LeaveOpen({.Kind = TSqlTokenKind::String, .Tag = std::move(tag)});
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
        if (!IsSqlDigit(c) && !IsSqlLetter(c) && c != '.' && c != '_' && !sign)
            return;
        ++pos_;
    }
}
