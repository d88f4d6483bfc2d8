#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of text lines; empty lines are kept. OnChange runs after every change, so an
// owner (a query) can react to its text being replaced.
class TStrings {
public:
    TStrings() = default;
    TStrings(std::initializer_list<std::string_view> lines);
    explicit TStrings(const std::vector<std::string>& lines);
    // The lines of a text that ends each with a line feed, the last one perhaps without: the text
    // is kept as it is, so a script of a million lines costs no million strings.
    static TStrings OfText(std::string text);

    int Count() const { return static_cast<int>(starts_.size()); }
    // Raises std::out_of_range for an index outside the list.
    std::string_view operator[](int index) const;

    void Add(std::string_view line);
    void AddStrings(const TStrings& other);
    void AddStrings(TStrings&& other); // takes the other's text instead of copying it
    void Clear();

    // The lines joined by line feeds, with no break after the last one.
    const std::string& Text() const { return text_; }

    // The value of the first "NAME=value" line whose name matches, ignoring case; "" when none.
    std::string Value(const std::string& name) const;

    bool operator==(const TStrings& other) const {
        return starts_ == other.starts_ && text_ == other.text_;
    }

    std::function<void()> OnChange;

private:
    void Changed();
    std::string text_;
    std::vector<std::size_t> starts_; // where each line starts in text_
};

// Splits text into lines: CR LF, LF and CR each end a line, and a final break adds no empty line.
TStrings SplitLines(std::string text);
// The same lines as one text, each ended by a line feed; one pass, with no copy of a text that
// holds no carriage return.
std::string WithLineFeeds(std::string text);

// Case-insensitive comparison of ASCII names (aliases, database names, parameter names).
bool SameText(const std::string& a, const std::string& b);
