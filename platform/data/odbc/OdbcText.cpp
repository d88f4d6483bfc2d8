/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. ToWide decodes each UTF-8
 * sequence into one or two units; AppendUtf8 goes the other way, and ToUtf8 and BufferText both
 * end in it. Nothing is kept between calls, so a surrogate pair split over two AppendUtf8 calls
 * becomes two replacement characters.
 */
#include "OdbcText.h"

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// The code point at pos, advancing pos past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    // Leads 0x80 to 0xC1 give -1: continuation bytes, and the two leads that could only begin an
    // overlong form.
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        return kReplacement;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    char32_t code = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The offending byte is not consumed, so the next call reads it as a lead: C3 41 gives
        // U+FFFD, then "A".
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    const bool overlong = (more == 2 && code < 0x800) || (more == 3 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? kReplacement : code;
}

void AppendCodePoint(std::string& utf8, char32_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
}
} // namespace

std::vector<SQLWCHAR> ToWide(std::string_view utf8) {
    std::vector<SQLWCHAR> wide;
    wide.reserve(utf8.size() + 1); // never more units than bytes, so no copy is left behind
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t code = DecodeUtf8(utf8, pos);
        if (code < 0x10000) {
            wide.push_back(static_cast<SQLWCHAR>(code));
        } else {
            // U+1F600 less 0x10000 is 0xF600: its high ten bits, 0x3D, give 0xD83D and its low
            // ten, 0x200, give 0xDE00.
            wide.push_back(static_cast<SQLWCHAR>(0xD800 + ((code - 0x10000) >> 10)));
            wide.push_back(static_cast<SQLWCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    wide.push_back(0);
    return wide;
}

void AppendUtf8(std::string& utf8, const SQLWCHAR* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            // The ++i consumes the low surrogate, which the loop would otherwise turn into a
            // replacement of its own.
            AppendCodePoint(utf8, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            AppendCodePoint(utf8, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
        }
    }
}

std::string ToUtf8(const SQLWCHAR* units, std::size_t count) {
    std::string utf8;
    utf8.reserve(count);
    AppendUtf8(utf8, units, count);
    return utf8;
}

std::string BufferText(const SQLWCHAR* buffer, std::size_t capacity) {
    std::size_t count = 0;
    // The capacity bound ends the scan where a full buffer holds no terminator.
    while (count < capacity && buffer[count] != 0)
        ++count;
    return ToUtf8(buffer, count);
}
