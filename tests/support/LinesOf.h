#pragma once
#include "Strings.h"

#include <string>
#include <vector>

// The lines as strings, which a failed comparison prints line by line.
inline std::vector<std::string> LinesOf(const TStrings& lines) {
    std::vector<std::string> all;
    for (int i = 0; i < lines.Count(); ++i)
        all.emplace_back(lines[i]);
    return all;
}
