#pragma once
#include <cstddef>

// The length of the UTF-8 sequence of two to four bytes at p, before end, with its code point
// in `code`; 0 where none starts there (ASCII, a stray byte, an overlong or cut sequence, a
// surrogate).
inline std::size_t Utf8Sequence(const unsigned char* p, const unsigned char* end,
                                unsigned int& code) {
    const unsigned char c = *p;
    std::size_t extra = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) <= extra)
        return 0;
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}
