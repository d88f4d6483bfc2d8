#pragma once
#include <functional>
#include <string>
#include <vector>

// An ordered list of text lines; empty lines are kept. OnChange runs after every change, so an
// owner (a query) can react to its text being replaced.
class TStrings {
public:
    TStrings() = default;
    TStrings(std::initializer_list<std::string> lines) : lines_(lines) {}
    explicit TStrings(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(index); }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Add(std::string line);
    void AddStrings(const TStrings& other);
    void AddStrings(TStrings&& other); // takes the other's lines instead of copying them
    void Clear();

    // The lines joined by line feeds, with no break after the last one.
    std::string Text() const;

    // The value of the first "NAME=value" line whose name matches, ignoring case; "" when none.
    std::string Value(const std::string& name) const;

    bool operator==(const TStrings& other) const { return lines_ == other.lines_; }

    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> lines_;
};

// Splits text into lines: CR LF, LF and CR each end a line, and a final break adds no empty line.
TStrings SplitLines(const std::string& text);
// The same lines as one text, each ended by a line feed; one pass, with no copy of a text that
// holds no carriage return.
std::string WithLineFeeds(std::string text);

// Case-insensitive comparison of ASCII names (aliases, database names, parameter names).
bool SameText(const std::string& a, const std::string& b);
