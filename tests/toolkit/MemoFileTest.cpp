#include "MemoFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
constexpr std::size_t kLimit = MaxMemoLineCharacters;
constexpr std::size_t kRun = MaxMemoUnbrokenCharacters;

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A mariadb-dump's extended INSERT: places to break after each "),", none inside a value.
std::string Values(std::size_t characters) {
    std::string line = "INSERT INTO `t` VALUES ";
    while (line.size() + 12 <= characters)
        line += "(1,'ime1'),";
    return line + std::string(characters - line.size(), '9');
}
} // namespace

// Lines are counted as the editor takes them (LF, CR LF, a CR alone) and measured in characters,
// not bytes. A run with no place to break ("x" after "x", "č" after "č", a hyphen before a hyphen,
// by the rules of line breaking) is held to the shorter limit; a line of SQL values may be as long
// as the longer one.
TEST(MemoFile, FindsTheFirstLineTooLongForTheEditor) {
    const std::string runAtLimit(kRun, 'x');
    const std::string runOver(kRun + 1, 'x');
    const struct {
        const char* name;
        std::string text;
        std::optional<int> line;
        std::size_t characters;
        std::size_t unbroken;
    } cases[] = {
        {"empty", "", std::nullopt, 0, 0},
        {"a run at the limit", "a\n" + runAtLimit + "\nb", std::nullopt, 0, 0},
        {"a run one over", "a\n" + runOver + "\n", 2, kRun + 1, kRun + 1},
        {"the last line, unended", "a\nb\n" + runOver, 3, kRun + 1, kRun + 1},
        {"after CR LF and empty lines", "a\r\n\r\n\n" + runOver + "\r\n", 4, kRun + 1, kRun + 1},
        {"after lone CRs", "a\rb\r" + runOver + "\r", 3, kRun + 1, kRun + 1},
        {"two-byte letters at the limit", Repeated("č", kRun), std::nullopt, 0, 0},
        {"two-byte letters over it", "a\n" + Repeated("č", kRun + 5), 2, kRun + 5, kRun + 5},
        {"hyphens", std::string(kRun + 2, '-'), 1, kRun + 2, kRun + 2},
        {"a run after words", "select 1 " + runOver, 1, kRun + 10, kRun + 1},
        {"the first of two", runOver + "x\n" + runOver, 1, kRun + 2, kRun + 2},
        {"words up to the line's limit", Repeated("ab ", kLimit / 3) + "c", std::nullopt, 0, 0},
        {"words one over", "a\n" + Repeated("ab ", kLimit / 3) + "cd", 2, kLimit + 1, 0},
        {"a dump's values at the limit", Values(kLimit), std::nullopt, 0, 0},
        {"a dump's values one over", Values(kLimit + 1), 1, kLimit + 1, 0},
    };
    for (const auto& c : cases) {
        const std::optional<TOverlongLine> found = FindOverlongLine(c.text);
        ASSERT_EQ(found.has_value(), c.line.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->Line, *c.line) << c.name;
            EXPECT_EQ(found->Characters, c.characters) << c.name;
            EXPECT_EQ(found->Unbroken, c.unbroken) << c.name;
        }
    }
}
