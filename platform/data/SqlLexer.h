#pragma once
#include "SqlDialect.h"

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

enum class TSqlTokenKind {
    Blank,
    Comment,
    String,     // '…', E'…', $tag$…$tag$
    QuotedName, // "…", [..], `…`
    Number,
    Word,      // a keyword or a plain name
    Parameter, // :name, or ? where the dialect has it
    Semicolon,
    CodeMark, // /*!NNNNN or /*M!NNNNNN, or the */ that ends it: the code between is SQL
    Other,    // any other single character, or "::"
};

struct TSqlToken {
    TSqlTokenKind Kind;
    std::size_t Begin;
    std::size_t End; // one past the last character
};

// Quoted text, a block comment, a code comment or brackets left open at the end of a text, so
// that a text read in pieces (an editor's lines) reads as one: the next piece starts inside them.
struct TSqlOpen {
    TSqlTokenKind Kind = TSqlTokenKind::Blank; // String, QuotedName or Comment; Blank: none open
    char Close = '\0';                         // the closing quote
    bool Backslash = false;                    // backslash escapes inside
    int Depth = 0;                             // comments open inside comments
    std::string Tag = {};                      // a dollar quote's "$tag$"
    bool Code = false;                         // inside /*! … */
    int Brackets = 0;                          // [ open, where the dialect has slices
    auto operator<=>(const TSqlOpen&) const = default;
};

// Splits an SQL text into tokens by a dialect's rules, in one forward pass. Quoted text or a
// comment left open runs to the end of the text; the text may start inside one.
class TSqlLexer {
public:
    TSqlLexer(std::string_view sql, const TSqlDialect& dialect, TSqlOpen start = {})
        : sql_(sql), dialect_(dialect), open_(std::move(start)) {}
    // The next token, false at the end of the text.
    bool Next(TSqlToken& token);
    std::size_t Position() const { return pos_; }
    // Goes on at pos, forward, as at the start of a text: what lies between is no SQL (a
    // client's command line, COPY data).
    void MoveTo(std::size_t pos) {
        pos_ = pos;
        open_ = {};
    }
    // Once Next has returned false: what the text left open.
    const TSqlOpen& Open() const { return open_; }

private:
    TSqlTokenKind Scan();
    TSqlTokenKind Resume();
    bool At(std::string_view text) const { return sql_.substr(pos_, text.size()) == text; }
    bool AtDashComment() const;
    bool SkipCodeOpener();
    TSqlTokenKind Single(char c, char next);
    void LeaveOpen(TSqlOpen quote);
    TSqlTokenKind SkipQuoted(TSqlTokenKind kind, char close, bool backslash);
    void SkipToLineEnd();
    void SkipBlockComment(int depth);
    bool SkipDollarQuote();
    void SkipToTag(std::string tag);
    void SkipName();
    void SkipNumber();

    std::string_view sql_;
    const TSqlDialect& dialect_;
    std::size_t pos_ = 0;
    TSqlOpen open_;
};

// ASCII classes, as SQL reads them: the C library's follow the user's locale, with a call for
// every byte. A byte beyond ASCII belongs to a letter of a name.
constexpr bool IsSqlDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsSqlBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsSqlControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
}
constexpr bool IsSqlLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsSqlNameStart(char c) {
    return IsSqlLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
constexpr bool IsSqlNameChar(char c) {
    return IsSqlNameStart(c) || IsSqlDigit(c) || c == '$';
}
