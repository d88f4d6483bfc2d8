#include "MemoFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
constexpr std::size_t kLimit = MaxMemoLineCharacters;

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

// Lines are counted as the editor takes them (LF, CR LF, a CR alone) and measured in characters,
// not bytes.
TEST(MemoFile, FindsTheFirstLineTooLongForTheEditor) {
    const std::string atLimit(kLimit, 'x');
    const std::string over(kLimit + 1, 'x');
    const struct {
        const char* name;
        std::string text;
        std::optional<int> line;
        std::size_t characters;
    } cases[] = {
        {"empty", "", std::nullopt, 0},
        {"at the limit", "a\n" + atLimit + "\nb", std::nullopt, 0},
        {"one over", "a\n" + over + "\n", 2, kLimit + 1},
        {"the last line, unended", "a\nb\n" + over, 3, kLimit + 1},
        {"after CR LF and empty lines", "a\r\n\r\n\n" + over + "\r\n", 4, kLimit + 1},
        {"after lone CRs", "a\rb\r" + over + "\r", 3, kLimit + 1},
        {"two-byte letters at the limit", Repeated("č", kLimit), std::nullopt, 0},
        {"two-byte letters over it", "a\n" + Repeated("č", kLimit + 5), 2, kLimit + 5},
        {"the first of two", over + "x\n" + over, 1, kLimit + 2},
    };
    for (const auto& c : cases) {
        const std::optional<TOverlongLine> found = FindOverlongLine(c.text);
        ASSERT_EQ(found.has_value(), c.line.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->Line, *c.line) << c.name;
            EXPECT_EQ(found->Characters, c.characters) << c.name;
        }
    }
}
