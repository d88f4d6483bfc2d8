#pragma once
#include <cstdint>
#include <string_view>

// What a copied result holds, read as values: the grid writes a real as the shortest text that
// reads back, SQLite's own text has 15 digits, so the two texts differ where the values do not.
// A cell whose whole text reads as a number counts as that number, so an integer, a real and
// their texts in either form count alike; any other cell counts as its bytes. Cells count in
// order.
class TCopiedValues {
public:
    void AddNumber(double value);
    void AddText(std::string_view text);
    // Every cell of a copied text: cells cut by tabs, rows by line breaks.
    void AddCopiedText(std::string_view text);

    long long Cells() const { return cells_; }
    // A digest of the cells in order, small enough to reach the suite's figures unchanged.
    double Print() const { return static_cast<double>(hash_ % 1000000000); }

private:
    void Mix(const void* bytes, std::size_t size);

    std::uint64_t hash_ = 14695981039346656037ULL; // FNV-1a
    long long cells_ = 0;
};
