#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a fetched cell holds; the grid aligns numbers right and marks NULL apart from empty text.
enum class TCellKind : std::uint8_t { Null, Integer, Real, Text, Blob };

struct TCell {
    TCellKind Kind = TCellKind::Null;
    std::string_view Bytes; // the value as text (UTF-8), or the raw bytes of a blob
};

// The rows fetched so far from one result set, kept compactly: each block of rows holds its
// cells' bytes in one buffer, so storing a cell allocates nothing of its own.
class TResultStore {
public:
    explicit TResultStore(int columnCount = 0);

    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    TCell Cell(int row, int column) const;

    // Cells are added row by row, ColumnCount of them for each row.
    void Add(TCellKind kind, std::string_view bytes);
    void AddNull() { Add(TCellKind::Null, {}); }

    // Bytes held for the fetched cells, for memory accounting.
    std::size_t ByteSize() const;

private:
    static constexpr int kBlockRows = 512;
    struct Block {
        std::string bytes;
        std::vector<std::uint32_t> ends;
        std::vector<TCellKind> kinds;
    };
    int columns_;
    int rows_ = 0;
    int cellsInRow_ = 0;
    std::vector<Block> blocks_;
};
