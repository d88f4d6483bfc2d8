#include "Geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
struct TMulDivCase {
    int a, b, c, expected;
};

class MulDivTest : public testing::TestWithParam<TMulDivCase> {};

TEST_P(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
    const TMulDivCase& c = GetParam();
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MulDivTest,
    testing::Values(
        // exact quotients
        TMulDivCase{8, 6, 4, 12}, TMulDivCase{0, 13, 8, 0}, TMulDivCase{-12, 2, 4, -6},
        // below and above a half
        TMulDivCase{10, 13, 8, 16}, TMulDivCase{14, 13, 8, 23}, TMulDivCase{1, 1, 3, 0},
        TMulDivCase{2, 1, 3, 1}, TMulDivCase{-2, 1, 3, -1},
        // exact halves go away from zero, whichever operand carries the sign
        TMulDivCase{5, 1, 2, 3}, TMulDivCase{3, 1, 2, 2}, TMulDivCase{-5, 1, 2, -3},
        TMulDivCase{5, -1, 2, -3}, TMulDivCase{5, 1, -2, -3}, TMulDivCase{-5, -1, 2, 3},
        TMulDivCase{-5, 1, -2, 3}, TMulDivCase{-3, -1, -2, -2},
        // the product does not fit 32 bits, the quotient does
        TMulDivCase{65536, 65536, 65536, 65536}, TMulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        TMulDivCase{INT_MIN, 2, 4, INT_MIN / 2}, TMulDivCase{100000, 300000, 1000000, 30000},
        // a quotient that does not fit gives -1
        TMulDivCase{INT_MAX, 2, 1, -1}, TMulDivCase{INT_MIN, 2, 1, -1},
        // division by zero gives -1
        TMulDivCase{5, 1, 0, -1}, TMulDivCase{0, 0, 0, -1}, TMulDivCase{-7, 3, 0, -1}));
} // namespace
