/*
 * Turns measured numbers into short text with units, all through one fixed-buffer printf helper.
 */
#include "Format.h"

#include <cstdio>

namespace {
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

std::string Duration(double seconds) {
    if (seconds < 1e-3)
        return Printed("%.0f µs", seconds * 1e6);
    // The unit follows the size: 0.000215 gives "215 µs", 0.25 gives "250.0 ms" and 1.24 gives
    // "1.24 s".
    if (seconds < 1)
        return Printed(seconds < 0.1 ? "%.2f ms" : "%.1f ms", seconds * 1e3);
    return Printed("%.2f s", seconds);
}

std::string Mebibytes(double bytes) {
    return Printed("%.1f MiB", bytes / (1024 * 1024));
}

std::string Ratio(double ratio) {
    return Printed("%.2f×", ratio);
}

std::string Within(double ratio, double limit) {
    return ratio <= limit ? "yes" : "NO";
}
