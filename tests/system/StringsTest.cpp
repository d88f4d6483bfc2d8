/*
 * Tests line splitting and the string list TStrings. SplitLines takes CR, LF and CRLF as breaks,
 * while TStrings::OfText breaks at line feeds alone. Both treat a final break as the end of the
 * last line, not the start of another, and keep empty lines. The list tests also cover change
 * notices, lookup by name, bounds, and lists added to themselves.
 */
#include "Strings.h"

#include <gtest/gtest.h>

// SplitLines gives the lines; WithLineFeeds the same lines as one text, each ended by a line feed.
TEST(SplitLines, EveryBreakEndsALineAndAFinalBreakAddsNone) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb\r", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), TStrings(c.lines))
            << "text: " << testing::PrintToString(c.text);
        // The expected text is built from the expected lines, so "a" and "a\r\n" both have to give
        // "a\n": a missing final break is supplied.
        std::string fed;
        for (const std::string& line : c.lines)
            fed += line + "\n";
        EXPECT_EQ(WithLineFeeds(c.text), fed) << "text: " << testing::PrintToString(c.text);
    }
}

TEST(TStrings, TextJoinsWithLineFeedsAndChangesAreHeard) {
    TStrings lines;
    int changes = 0;
    lines.OnChange = [&] { ++changes; };
    lines.Add("select 1");
    // Two lines added in one call count as one change, so Add, AddStrings and Clear make three.
    lines.AddStrings(TStrings{"", "from t"});
    // Text puts feeds between lines and none after the last.
    EXPECT_EQ(lines.Text(), "select 1\n\nfrom t");
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(changes, 3);
}

TEST(TStrings, ValueFindsNameIgnoringCase) {
    const TStrings params{"USER NAME=drovik", "other=x"};
    EXPECT_EQ(params.Value("user name"), "drovik");
    // A missing name gives an empty string rather than an error.
    EXPECT_EQ(params.Value("password"), "");
}

// The lines are kept as one text: each reads back as it was added, however it came, and an empty
// line is a line.
TEST(TStrings, EveryLineReadsBackAsAddedHoweverTheListWasMade) {
    TStrings lines = TStrings::OfText("select 1\n\nfrom t\n");
    lines.AddStrings(TStrings{"", "where x = 1"});
    TStrings moved{"order by 1"};
    lines.AddStrings(std::move(moved));
    // Index 2 is "from t", which therefore appears again as the seventh line.
    lines.Add(lines[2]); // a line of its own, whose text moves as the list grows
    const std::vector<std::string> expected = {"select 1",    "",           "from t", "",
                                               "where x = 1", "order by 1", "from t"};
    ASSERT_EQ(lines.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(lines[i], expected[static_cast<std::size_t>(i)]) << "line " << i;
    // Reading one past the end must throw, not give an empty line.
    EXPECT_THROW(static_cast<void>(lines[lines.Count()]), std::out_of_range);
    EXPECT_THROW(static_cast<void>(lines[-1]), std::out_of_range);

    EXPECT_EQ(TStrings::OfText("").Count(), 0);
    // A list with one empty line differs from an empty list, though the text of both is empty.
    EXPECT_EQ(TStrings{""}.Count(), 1);
    EXPECT_FALSE(TStrings{""} == TStrings());
}

TEST(TStrings, OfTextTakesEachLineFeedAsTheEndOfALine) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},       {"\n", {""}},         {"\n\n", {"", ""}}, {"a", {"a"}},
        {"a\n", {"a"}}, {"a\n\n", {"a", ""}}, {"a\r\n", {"a\r"}}, {"\na\nb", {"", "a", "b"}},
    };
    for (const auto& c : cases) {
        // "a\r\n" keeps its carriage return here and gives "a\r", where SplitLines gives "a".
        const TStrings lines = TStrings::OfText(c.text);
        ASSERT_EQ(lines.Count(), static_cast<int>(c.lines.size()))
            << testing::PrintToString(c.text);
        for (int i = 0; i < lines.Count(); ++i)
            EXPECT_EQ(lines[i], c.lines[static_cast<std::size_t>(i)])
                << testing::PrintToString(c.text) << " line " << i;
    }
}

TEST(TStrings, AListAddedToItselfHoldsItsLinesTwice) {
    TStrings lines{"a", ""};
    // The source grows while it is being read, so the append must stop after the original two
    // lines.
    lines.AddStrings(lines);
    EXPECT_EQ(lines, (TStrings{"a", "", "a", ""}));
}
