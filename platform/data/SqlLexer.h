#pragma once
#include "SqlDialect.h"

#include <cstddef>
#include <string_view>

enum class TSqlTokenKind {
    Blank,
    Comment,
    String,     // '…', E'…', $tag$…$tag$
    QuotedName, // "…", [..], `…`
    Number,
    Word,      // a keyword or a plain name
    Parameter, // :name, or ? where the dialect has it
    Semicolon,
    Other, // any other single character, or "::"
};

struct TSqlToken {
    TSqlTokenKind Kind;
    std::size_t Begin;
    std::size_t End; // one past the last character
};

// Splits an SQL text into tokens by a dialect's rules, in one forward pass. Quoted text or a
// comment left open runs to the end of the text.
class TSqlLexer {
public:
    TSqlLexer(std::string_view sql, const TSqlDialect& dialect) : sql_(sql), dialect_(dialect) {}
    // The next token, false at the end of the text.
    bool Next(TSqlToken& token);
    std::size_t Position() const { return pos_; }

private:
    TSqlTokenKind Scan();
    bool At(std::string_view text) const { return sql_.substr(pos_, text.size()) == text; }
    void SkipQuoted(char close, bool backslash);
    void SkipToLineEnd();
    void SkipBlockComment();
    bool SkipDollarQuote();
    void SkipName();
    void SkipNumber();

    std::string_view sql_;
    const TSqlDialect& dialect_;
    std::size_t pos_ = 0;
};

bool IsSqlNameStart(char c);
bool IsSqlNameChar(char c);
