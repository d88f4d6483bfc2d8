/*
 * Holds a list of lines as one string joined by line feeds, with the offset at which each line
 * starts. A line's end is worked out from the next start, so text_ and starts_ must change
 * together. An empty list and a list of one empty line have the same text and differ only in
 * starts_. SplitLines passes its text through WithLineFeeds first, because OfText breaks at line
 * feeds alone.
 */
#include "Strings.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

TStrings::TStrings(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines)
        Add(line);
}

TStrings::TStrings(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        Add(line);
}

TStrings TStrings::OfText(std::string text) {
    TStrings lines;
    if (text.empty())
        return lines;
    // One final break goes, no more: "a\n\n" keeps "a\n", which is the lines "a" and "".
    if (text.back() == '\n')
        text.pop_back();
    lines.starts_.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        lines.starts_.push_back(at + 1);
    lines.text_ = std::move(text);
    return lines;
}

std::string_view TStrings::operator[](int index) const {
    const auto line = static_cast<std::size_t>(index);
    if (index < 0 || line >= starts_.size())
        throw std::out_of_range("TStrings: no line " + std::to_string(index));
    const std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
    return std::string_view(text_).substr(starts_[line], end - starts_[line]);
}

void TStrings::Add(std::string_view line) {
    // std::less orders pointers into different strings, for which a plain < promises no result.
    const std::less<const char*> before;
    if (!before(line.data(), text_.data()) && before(line.data(), text_.data() + text_.size()))
        return Add(std::string(line)); // one of its own lines, which growing the text would move
    if (!starts_.empty())
        text_ += '\n';
    starts_.push_back(text_.size());
    text_ += line;
    Changed();
}

void TStrings::AddStrings(const TStrings& other) {
    // Adding a list to itself needs a copy, since the loop below would grow the vector it walks.
    if (&other == this)
        return AddStrings(TStrings(other));
    if (!other.starts_.empty()) {
        if (!starts_.empty())
            text_ += '\n';
        const std::size_t base = text_.size();
        // The other's starts shift by the text before them: after "ab\n" the base is 3, so 0 and 2
        // become 3 and 5.
        for (std::size_t start : other.starts_)
            starts_.push_back(base + start);
        text_ += other.text_;
    }
    Changed();
}

void TStrings::AddStrings(TStrings&& other) {
    if (!starts_.empty()) {
        AddStrings(other);
    } else {
        text_ = std::move(other.text_);
        starts_ = std::move(other.starts_);
        Changed();
    }
    // A moved-from string or vector has unspecified content; clearing both leaves a valid empty
    // list.
    other.text_.clear();
    other.starts_.clear();
}

void TStrings::Clear() {
    text_.clear();
    starts_.clear();
    Changed();
}

std::string TStrings::Value(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string_view line = (*this)[i];
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && SameText(std::string(line.substr(0, equals)), name))
            return std::string(line.substr(equals + 1));
    }
    return {};
}

void TStrings::Changed() {
    if (OnChange)
        OnChange();
}

TStrings SplitLines(std::string text) {
    return TStrings::OfText(WithLineFeeds(std::move(text)));
}

std::string WithLineFeeds(std::string text) {
    // Rewrites in place from the first CR on. A CR LF pair shrinks to one byte, so out cannot
    // overtake in.
    std::size_t out = text.find('\r');
    if (out != std::string::npos) {
        for (std::size_t in = out; in < text.size(); ++in) {
            const bool pair = text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n';
            text[out++] = text[in] == '\r' ? '\n' : text[in];
            in += pair ? 1 : 0;
        }
        text.resize(out);
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}
