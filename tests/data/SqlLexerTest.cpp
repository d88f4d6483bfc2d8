#include "SqlLexer.h"
#include "SqlKeywords.h"

#include <gtest/gtest.h>

namespace {
// The kinds of the tokens of a text that starts inside `start`, and what it leaves open.
struct TPieceCase {
    std::string text;
    TSqlOpen start;
    std::vector<TSqlTokenKind> kinds;
    TSqlOpen open;
};

using K = TSqlTokenKind;

void ExpectPieces(const std::vector<TPieceCase>& cases, const TSqlDialect& dialect) {
    for (const TPieceCase& c : cases) {
        TSqlLexer lexer(c.text, dialect, c.start);
        std::vector<TSqlTokenKind> kinds;
        for (TSqlToken token; lexer.Next(token);)
            kinds.push_back(token.Kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
        EXPECT_TRUE(lexer.Open() == c.open) << c.text;
    }
}

const TSqlOpen kNone;
const TSqlOpen kString{.Kind = K::String, .Close = '\''};
const TSqlOpen kEscapeString{.Kind = K::String, .Close = '\'', .Backslash = true};
const TSqlOpen kComment{.Kind = K::Comment, .Depth = 1};
const TSqlOpen kComment2{.Kind = K::Comment, .Depth = 2};
} // namespace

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
        },
        SqliteDialect());
}

TEST(SqlLexer, PostgresTextInPiecesStartsWhereTheLastOneLeftOff) {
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
        },
        PostgresDialect());
}

TEST(SqlKeywords, KnowsTheKeywordsOfEveryEngineIgnoringCase) {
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
