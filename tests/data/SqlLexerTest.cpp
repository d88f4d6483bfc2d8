/*
 * Checks how TSqlLexer cuts SQL into tokens under the SQLite, PostgreSQL and MariaDB dialects,
 * above all when a text comes in pieces. A piece is lexed from a TSqlOpen, the state the piece
 * before it left, and must yield the listed token kinds and then the state for the next piece.
 * Many rows therefore start with the state that the row above expects, though each is lexed on its
 * own. Two smaller tables check the exact token texts of MariaDB code comments and the keyword
 * lookup.
 */
#include "SqlLexer.h"
#include "SqlDialect.h"
#include "SqlKeywords.h"

#include <gtest/gtest.h>

namespace {
// The kinds of the tokens of a text that starts inside `start`, and what it leaves open.
struct TPieceCase {
    std::string text;
    TSqlOpen start;
    std::vector<TSqlTokenKind> kinds;
    // Holds only once the whole text is read. "select 'a" leaves kString here, and the row after
    // it starts from kString.
    TSqlOpen open;
};

using K = TSqlTokenKind;

void ExpectPieces(const std::vector<TPieceCase>& cases, const TSqlDialect& dialect) {
    for (const TPieceCase& c : cases) {
        TSqlLexer lexer(c.text, dialect, c.start);
        std::vector<TSqlTokenKind> kinds;
        // Next returns false at the end of the text. The loop has to drain the lexer first, since
        // Open() is checked below as the state after the last token.
        for (TSqlToken token; lexer.Next(token);)
            kinds.push_back(token.Kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
        // Compared inside EXPECT_TRUE, so a failure prints the text of the case but not the two
        // states.
        EXPECT_TRUE(lexer.Open() == c.open) << c.text;
    }
}

// The texts of a text's tokens.
std::vector<std::string> Texts(std::string_view sql, const TSqlDialect& dialect) {
    TSqlLexer lexer(sql, dialect);
    std::vector<std::string> texts;
    // Begin and End are offsets into sql, End being one past the token, so the texts of
    // neighbouring tokens show exactly where the lexer cut.
    for (TSqlToken token; lexer.Next(token);)
        texts.emplace_back(sql.substr(token.Begin, token.End - token.Begin));
    return texts;
}

// Takes the default of every member. A member of a built-in type added to TSqlOpen needs a default
// initializer, or this const without a value no longer compiles.
const TSqlOpen kNone;
const TSqlOpen kString{.Kind = K::String, .Close = '\''};
// With Backslash set, the quote in E'it\'s does not close the string. A backslash at the very end
// of a piece leaves this same state, so a quote that opens the next piece does close it.
const TSqlOpen kEscapeString{.Kind = K::String, .Close = '\'', .Backslash = true};
const TSqlOpen kComment{.Kind = K::Comment, .Depth = 1};
const TSqlOpen kComment2{.Kind = K::Comment, .Depth = 2};
const TSqlOpen kCode{.Code = true};
// Counts the subscripts still open, where a colon separates the bounds of a slice and starts no
// parameter. "a[b[1]:c" opens two and closes one, which leaves 1.
const TSqlOpen kBracket{.Brackets = 1};
} // namespace

// A dash comment leaves nothing open, so a piece must not end inside one: the rest would be read
// as code. Square brackets quote a name here, which is why the colon in a[1:2] yields no token of
// its own.
TEST(SqlLexer, SqliteTextInPiecesStartsWhereTheLastOneLeftOff) {
    ExpectPieces(
        {
            {"select 'a", kNone, {K::Word, K::Blank, K::String}, kString},
            {"b' x", kString, {K::String, K::Blank, K::Word}, kNone},
            {"", kString, {}, kString},
            {"x [a",
             kNone,
             {K::Word, K::Blank, K::QuotedName},
             {.Kind = K::QuotedName, .Close = ']'}},
            {"/* a /* b", kNone, {K::Comment}, kComment},
            {"b */ :x", kComment, {K::Comment, K::Blank, K::Parameter}, kNone},
            {"-- a 'b", kNone, {K::Comment}, kNone},
            {"$a$ x", kNone, {K::Other, K::Word, K::Blank, K::Word}, kNone},
            {"5--1", kNone, {K::Number, K::Comment}, kNone},
            {"/*!1 x */", kNone, {K::Comment}, kNone},
            {"a[1:2] :3", kNone, {K::Word, K::QuotedName, K::Blank, K::Other, K::Number}, kNone},
        },
        SqliteDialect());
}

TEST(SqlLexer, PostgresTextInPiecesStartsWhereTheLastOneLeftOff) {
    // A dollar-quoted string ends only at its own tag, so $g$ inside $f$ is text. Brackets stays 1
    // while a string inside a subscript is open, so the :x after that string is still a slice. A ]
    // with no subscript open is a plain token and leaves the count at 0.
    ExpectPieces(
        {
            {"select E'it\\'s", kNone, {K::Word, K::Blank, K::String}, kEscapeString},
            {"a\\", kEscapeString, {K::String}, kEscapeString},
            {"' :x", kEscapeString, {K::String, K::Blank, K::Parameter}, kNone},
            {"/* a /* b", kNone, {K::Comment}, kComment2},
            {"*/ :x", kComment2, {K::Comment}, kComment},
            {"*/ :x", kComment, {K::Comment, K::Blank, K::Parameter}, kNone},
            {"do $f$ :a", kNone, {K::Word, K::Blank, K::String}, {.Kind = K::String, .Tag = "$f$"}},
            {":a $g$ $f$ :b",
             {.Kind = K::String, .Tag = "$f$"},
             {K::String, K::Blank, K::Parameter},
             kNone},
            {"select a[1:2], a[i:j], :k",
             kNone,
             {K::Word, K::Blank, K::Word, K::Other, K::Number, K::Other, K::Number, K::Other,
              K::Other, K::Blank, K::Word, K::Other, K::Word, K::Other, K::Word, K::Other, K::Other,
              K::Blank, K::Parameter},
             kNone},
            {"a[b[1]:c",
             kNone,
             {K::Word, K::Other, K::Word, K::Other, K::Number, K::Other, K::Other, K::Word},
             kBracket},
            {":x] :y ]",
             kBracket,
             {K::Other, K::Word, K::Other, K::Blank, K::Parameter, K::Blank, K::Other},
             kNone},
            {"a[':x",
             kNone,
             {K::Word, K::Other, K::String},
             {.Kind = K::String, .Close = '\'', .Brackets = 1}},
            {"' || :x]",
             {.Kind = K::String, .Close = '\'', .Brackets = 1},
             {K::String, K::Blank, K::Other, K::Other, K::Blank, K::Other, K::Word, K::Other},
             kNone},
            {"/*!40101 :x */", kNone, {K::Comment}, kNone},
        },
        PostgresDialect());
}

// A dash comment wants a blank or a control character after it; /*! and /*M! open code, which
// runs on across pieces up to its */, through quoted text and comments inside it.
TEST(SqlLexer, MariaDbTextInPiecesStartsWhereTheLastOneLeftOff) {
    // The literals after \x01, \x7f and \xa0 are split because a hex escape takes every hex digit
    // that follows, the 1 included. A no-break space is no blank here: its bytes join the 1 in a
    // Word, and both dashes stay operators.
    ExpectPieces(
        {
            {"select 5--1",
             kNone,
             {K::Word, K::Blank, K::Number, K::Other, K::Other, K::Number},
             kNone},
            {"5-- 1", kNone, {K::Number, K::Comment}, kNone},
            {"5--\t1", kNone, {K::Number, K::Comment}, kNone},
            {"5--\x01"
             "1",
             kNone,
             {K::Number, K::Comment},
             kNone},
            {"5--\x7f"
             "1",
             kNone,
             {K::Number, K::Comment},
             kNone},
            {"5--", kNone, {K::Number, K::Comment}, kNone},
            {"5--\xc2\xa0"
             "1",
             kNone,
             {K::Number, K::Other, K::Other, K::Word},
             kNone},
            {"/*!40101 insert into t",
             kNone,
             {K::CodeMark, K::Blank, K::Word, K::Blank, K::Word, K::Blank, K::Word},
             kCode},
            {"values ('a",
             kCode,
             {K::Word, K::Blank, K::Other, K::String},
             {.Kind = K::String, .Close = '\'', .Backslash = true, .Code = true}},
            {"b*/') */ */",
             {.Kind = K::String, .Close = '\'', .Backslash = true, .Code = true},
             {K::String, K::Other, K::Blank, K::CodeMark, K::Blank, K::Other, K::Other},
             kNone},
            {"/*M!100000 x /* y",
             kNone,
             {K::CodeMark, K::Blank, K::Word, K::Blank, K::Comment},
             {.Kind = K::Comment, .Depth = 1, .Code = true}},
            {"*/ :z */;",
             {.Kind = K::Comment, .Depth = 1, .Code = true},
             {K::Comment, K::Blank, K::Parameter, K::Blank, K::CodeMark, K::Semicolon},
             kNone},
            {"/*!*/", kNone, {K::CodeMark, K::CodeMark}, kNone},
            {"/* ! */ /*m!1*/", kNone, {K::Comment, K::Blank, K::Comment}, kNone},
        },
        MariaDbDialect());
}

// An opener takes the version after it, five digits or six, and no more.
TEST(SqlLexer, MariaDbCodeCommentOpenersTakeTheirVersion) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"/*!40101 x*/", {"/*!40101", " ", "x", "*/"}},
        {"/*!401011x*/", {"/*!401011", "x", "*/"}},
        {"/*!4010112 */", {"/*!401011", "2", " ", "*/"}},
        {"/*!4010 */", {"/*!", "4010", " ", "*/"}},
        {"/*M!100201 x */", {"/*M!100201", " ", "x", " ", "*/"}},
        {"/*M! x */", {"/*M!", " ", "x", " ", "*/"}},
        {"select 100--1", {"select", " ", "100", "-", "-", "1"}},
        {"select 5---1", {"select", " ", "5", "-", "-", "-", "1"}},
        {"select 5--- 1", {"select", " ", "5", "-", "-- 1"}},
    };
    for (const auto& [sql, texts] : cases)
        EXPECT_EQ(Texts(sql, MariaDbDialect()), texts) << sql;
}

TEST(SqlKeywords, KnowsTheKeywordsOfEveryEngineIgnoringCase) {
    // The near misses pin a match of the whole word: "selects" and "current_timestamps" only begin
    // with a keyword. The empty word and one with a letter outside ASCII must give false as well.
    const std::pair<const char*, bool> words[] = {
        {"select", true},
        {"SELECT", true},
        {"SeLeCt", true},
        {"current_timestamp", true},
        {"pragma", true},
        {"autoincrement", true},
        {"returning", true},
        {"ilike", true},
        {"selects", false},
        {"x", false},
        {"", false},
        {"šifra", false},
        {"current_timestamps", false},
    };
    for (const auto& [word, keyword] : words)
        EXPECT_EQ(IsSqlKeyword(word), keyword) << word;
}
