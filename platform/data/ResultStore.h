#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a fetched cell holds; the grid aligns numbers right and marks NULL apart from empty text.
enum class TCellKind : std::uint8_t { Null, Integer, Real, Text, Blob };

struct TCell {
    TCellKind Kind = TCellKind::Null;
    std::string_view Bytes; // the value as text (UTF-8), or the raw bytes of a blob
    // A real the engine gave in binary, kept so: making its text costs more than fetching the
    // row, so it is made only for the cells shown (Text). Bytes is empty then.
    std::optional<double> Real;

    // The value as text: Bytes, or a binary real in RealText's form.
    std::string Text() const;
};

// A real as PostgreSQL writes a float8, written into buffer: the shortest text that reads back to
// the same double ("0.30000000000000004", "1000000", "1e+15", "1e-05", "-0", "Infinity", "NaN").
// The grid, the clipboard and CSV files all show this one text.
std::string_view RealText(double value, char (&buffer)[32]);

// The rows fetched so far from one result set, kept compactly: each block of rows holds its
// cells' bytes in one buffer, so storing a cell allocates nothing of its own.
class TResultStore {
public:
    // blockBytes: what the first block's cells are likely to take (the last block of the rows
    // read before), so it need not regrow.
    explicit TResultStore(int columnCount = 0, std::size_t blockBytes = 0);

    // Rows per block of storage: the unit that appending another store moves whole.
    static constexpr int RowsPerBlock = 512;

    int ColumnCount() const { return columns_; }
    int RowCount() const { return rows_; }
    TCell Cell(int row, int column) const;

    // Cells are added row by row, ColumnCount of them for each row.
    void Add(TCellKind kind, std::string_view bytes);
    void AddNull() { Add(TCellKind::Null, {}); }
    void AddReal(double value);
    // Appends another store's rows (of the same columns): its blocks are taken over whole when
    // this one ends on a block boundary, else its cells are copied.
    void Append(TResultStore&& other);

    // Bytes held for the fetched cells, for memory accounting.
    std::size_t ByteSize() const;
    // Bytes the cells of the last block take.
    std::size_t LastBlockBytes() const { return blocks_.empty() ? 0 : blocks_.back().size; }

private:
    // A cell is one word: where its bytes end in its block, and a tag in the low bits, its kind
    // or kBinaryReal. One word a cell keeps the store compact and the append short.
    static constexpr int kTagBits = 3;
    static constexpr std::uint32_t kTagMask = (1u << kTagBits) - 1;
    static constexpr std::uint32_t kBinaryReal = kTagMask;
    static constexpr std::size_t kMaxBlockBytes = 0xFFFFFFFFu >> kTagBits;
    static constexpr std::size_t kMinBlockBytes = 4096;
    // Appending a cell is the inner loop of every fetch, so a block's bytes are a plain buffer
    // that grows by doubling, with no work for the bytes beyond copying them.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::vector<std::uint32_t> cells;
    };
    void Append(std::uint32_t tag, std::string_view bytes);
    void StartBlock();
    static void Grow(Block& block, std::size_t more);

    int columns_;
    std::size_t firstBlockBytes_;
    int rows_ = 0;
    int cellsInRow_ = 0;
    std::vector<Block> blocks_;
};
