#include "TextCensus.h"

#include "DeclaredEncoding.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cstring>

namespace {
// As much of a line as a declaration of its encoding needs.
constexpr std::size_t kHeadBytes = 128;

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
        const std::size_t length = Utf8Sequence(p, end, code);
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
