#include "TextCensus.h"

#include "DeclaredEncoding.h"

#include <algorithm>
#include <cstring>

namespace {
// As much of a line as a declaration of its encoding needs.
constexpr std::size_t kHeadBytes = 128;

// The length of the UTF-8 sequence at p and its code point; 0 where none starts there.
std::size_t Sequence(const unsigned char* p, const unsigned char* end, unsigned int& code) {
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

// The letters of Latin alphabets, and the punctuation and currency signs typed beside them.
bool Latin(unsigned int code) {
    return (code >= 0x80 && code <= 0x24F) || (code >= 0x2000 && code <= 0x20CF);
}

// The bytes that Windows-1250 leaves without a letter.
bool NoWindows1250Letter(unsigned char c) {
    return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98;
}

bool MayDeclare(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && std::strchr("sS/\\", line[first]) != nullptr;
}
} // namespace

void TTextCensus::TakeLetters(std::string_view bytes, std::uint64_t offset) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    for (const unsigned char* p = begin; p < end;) {
        // Eight ASCII bytes at a time: a script is mostly ASCII.
        std::uint64_t eight = 0;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        unsigned int code = 0;
        const std::size_t length = Sequence(p, end, code);
        if (length > 0)
            latinUtf8_ = latinUtf8_ || Latin(code);
        else if (!firstNonUtf8_)
            firstNonUtf8_ = offset + static_cast<std::uint64_t>(p - begin);
        for (const unsigned char* byte = p; byte < p + std::max<std::size_t>(length, 1); ++byte)
            windows1250_ = windows1250_ && !NoWindows1250Letter(*byte);
        p += std::max<std::size_t>(length, 1);
    }
}

// A line that the bytes leave unended is taken once it ends, from its first bytes.
void TTextCensus::TakeLines(std::string_view bytes) {
    std::size_t pos = 0;
    if (carried_) {
        const std::size_t lineFeed = bytes.find('\n');
        if (head_.size() < kHeadBytes)
            head_.append(bytes.substr(0, std::min(lineFeed, kHeadBytes - head_.size())));
        if (lineFeed == std::string_view::npos)
            return;
        TakeLine(head_);
        head_.clear();
        carried_ = false;
        pos = lineFeed + 1;
    }
    for (;;) {
        const std::size_t lineFeed = bytes.find('\n', pos);
        if (lineFeed == std::string_view::npos) {
            head_.assign(bytes.substr(pos, kHeadBytes));
            carried_ = true;
            return;
        }
        TakeLine(bytes.substr(pos, lineFeed - pos));
        pos = lineFeed + 1;
    }
}

void TTextCensus::End() {
    if (carried_)
        TakeLine(head_);
    carried_ = false;
}

void TTextCensus::TakeLine(std::string_view line) {
    if (!MayDeclare(line))
        return;
    const std::optional<std::string> encoding = DeclaredEncoding(line);
    if (encoding && std::find(declared_.begin(), declared_.end(), *encoding) == declared_.end())
        declared_.push_back(*encoding);
}
