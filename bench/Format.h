#pragma once
#include <string>

// How the figures are printed.
std::string Duration(double seconds);   // "215 µs", "12.3 ms", "1.24 s"
std::string Mebibytes(double bytes);    // "45.1 MiB"
std::string Ratio(double ratio);        // "1.23×"
std::string Megabytes(long long bytes); // "10 MB", "0.1 MB": a size the suite chose
std::string Count(long long number);    // "200,000"
// "yes" when the ratio is within the limit, "NO" otherwise.
std::string Within(double ratio, double limit);
