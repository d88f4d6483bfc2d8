#include "Strings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

void TStrings::Add(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
}

void TStrings::AddStrings(const TStrings& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    Changed();
}

void TStrings::AddStrings(TStrings&& other) {
    if (lines_.empty())
        lines_ = std::move(other.lines_);
    else
        lines_.insert(lines_.end(), std::make_move_iterator(other.lines_.begin()),
                      std::make_move_iterator(other.lines_.end()));
    other.lines_.clear();
    Changed();
}

void TStrings::Clear() {
    lines_.clear();
    Changed();
}

std::string TStrings::Text() const {
    std::size_t size = lines_.size();
    for (const std::string& line : lines_)
        size += line.size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines_[i];
    }
    return text;
}

std::string TStrings::Value(const std::string& name) const {
    for (const auto& line : lines_) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && SameText(line.substr(0, equals), name))
            return line.substr(equals + 1);
    }
    return {};
}

void TStrings::Changed() {
    if (OnChange)
        OnChange();
}

TStrings SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return TStrings(std::move(lines));
}

std::string WithLineFeeds(std::string text) {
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
