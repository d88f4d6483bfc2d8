/*
 * Turns measured figures into the short texts of the report, nearly all through Printed, which
 * cuts off at 63 bytes.
 */
#include "Format.h"

#include <cstddef>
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
    if (seconds < 1)
        return Printed(seconds < 0.1 ? "%.2f ms" : "%.1f ms", seconds * 1e3);
    return Printed("%.2f s", seconds);
}

std::string Mebibytes(double bytes) {
    return Printed("%.1f MiB", bytes / (1024 * 1024));
}

std::string Megabytes(long long bytes) {
    return Printed("%g MB", static_cast<double>(bytes) / 1e6);
}

std::string Count(long long number) {
    std::string digits = std::to_string(number);
    // Goes from right to left, so an insertion leaves the positions still to come unmoved: 1234567
    // gets commas at 4, then 1. The signed type lets short numbers start at or below zero and skip
    // the loop.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string Ratio(double ratio) {
    return Printed("%.2f×", ratio);
}

std::string Within(double ratio, double limit) {
    // The limit itself still passes; a NaN ratio gives "NO".
    return ratio <= limit ? "yes" : "NO";
}
