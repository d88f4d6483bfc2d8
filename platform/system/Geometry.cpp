/*
 * Scales integers with rounding and fills rectangles, keeping no state.
 */
#include "Geometry.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = std::llabs(product);
    const std::int64_t divisor = std::llabs(static_cast<std::int64_t>(c));
    // Half the divisor added before the truncating division rounds to nearest: 7 * 1 / 2 gives (7
    // + 1) / 2 = 4. The sign returns afterwards, so -7 gives -4.
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    const std::int64_t result = negative ? -rounded : rounded;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1; // the system call's answer to a result that does not fit
    return static_cast<int>(result);
}

void SetRect(TRect& rect, int left, int top, int right, int bottom) {
    rect = TRect{left, top, right, bottom};
}
