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
        EXPECT_EQ(SplitLines(c.text).Lines(), c.lines)
            << "text: " << testing::PrintToString(c.text);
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
    lines.AddStrings(TStrings{"", "from t"});
    EXPECT_EQ(lines.Text(), "select 1\n\nfrom t");
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(changes, 3);
}

TEST(TStrings, ValueFindsNameIgnoringCase) {
    const TStrings params{"USER NAME=drovik", "other=x"};
    EXPECT_EQ(params.Value("user name"), "drovik");
    EXPECT_EQ(params.Value("password"), "");
}
