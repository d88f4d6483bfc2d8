/*
 * Keeps fetched cells in blocks of 512 rows, each with one byte buffer and one word per cell.
 * Cells arrive in row order through a single append, which opens a block at its first row and
 * grows the buffer on demand; a read finds where a cell starts from the word of the cell before
 * it. Doubles stay binary until their text is asked for. One store joins another by moving blocks
 * or copying cells.
 */
#include "ResultStore.h"

#include "DatabaseError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

std::string_view RealText(double value, char (&buffer)[32]) {
    // PostgreSQL's float8 text: the shortest digits that read back to the same double, in plain
    // notation unless the decimal exponent is below -4 or 15 and above, as %g chooses.
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (std::isnan(value))
        return "NaN";
    char* const end = buffer + sizeof buffer;
    const char* const last = std::to_chars(buffer, end, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(last - buffer));
    int exponent = 0;
    const std::string_view digits = scientific.substr(scientific.find('e') + 1);
    // from_chars accepts no plus sign, so it is skipped: "1e+15" gives 15 and stays as it is,
    // "1e+06" gives 6 and is written again as "1000000".
    std::from_chars(digits.data() + (digits.front() == '+'), digits.data() + digits.size(),
                    exponent);
    if (exponent < -4 || exponent >= 15)
        return scientific;
    const char* const plain = std::to_chars(buffer, end, value, std::chars_format::fixed).ptr;
    return {buffer, static_cast<std::size_t>(plain - buffer)};
}

std::string TCell::Text() const {
    char buffer[32];
    return Real ? std::string(RealText(*Real, buffer)) : std::string(Bytes);
}

TResultStore::TResultStore(int columnCount, std::size_t blockBytes)
    : columns_(columnCount), firstBlockBytes_(blockBytes) {}

// The bytes returned are a view into the block's buffer and go stale when an append makes that
// buffer grow. With 3 columns, row 513, column 2 is block 1, index 1 * 3 + 2 = 5.
TCell TResultStore::Cell(int row, int column) const {
    const Block& block = blocks_.at(static_cast<std::size_t>(row / RowsPerBlock));
    const std::size_t index =
        static_cast<std::size_t>(row % RowsPerBlock) * static_cast<std::size_t>(columns_) +
        static_cast<std::size_t>(column);
    const std::uint32_t word = block.cells.at(index);
    const std::uint32_t begin = index == 0 ? 0 : block.cells[index - 1] >> kTagBits;
    const std::string_view bytes(block.bytes.get() + begin, (word >> kTagBits) - begin);
    if ((word & kTagMask) != kBinaryReal)
        return TCell{static_cast<TCellKind>(word & kTagMask), bytes, std::nullopt};
    double value = 0;
    // Copied out because the double may lie at an unaligned offset.
    std::memcpy(&value, bytes.data(), sizeof value);
    return TCell{TCellKind::Real, {}, value};
}

void TResultStore::Add(TCellKind kind, std::string_view bytes) {
    Append(static_cast<std::uint32_t>(kind), bytes);
}

void TResultStore::AddReal(double value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    Append(kBinaryReal, std::string_view(bytes, sizeof bytes));
}

void TResultStore::Append(std::uint32_t tag, std::string_view bytes) {
    if (cellsInRow_ == 0 && rows_ % RowsPerBlock == 0)
        StartBlock();
    Block& block = blocks_.back();
    if (bytes.size() > block.capacity - block.size)
        Grow(block, bytes.size());
    if (!bytes.empty())
        std::memcpy(block.bytes.get() + block.size, bytes.data(), bytes.size());
    block.size += bytes.size();
    // The end offset sits above the tag: a text cell (3) ending at byte 2 is 2 << 3 | 3 = 19.
    // Grow's limit keeps the offset within the upper 29 bits.
    block.cells.push_back(static_cast<std::uint32_t>(block.size) << kTagBits | tag);
    if (++cellsInRow_ == columns_) {
        cellsInRow_ = 0;
        ++rows_;
    }
}

void TResultStore::Append(TResultStore&& other) {
    if (rows_ % RowsPerBlock == 0 && cellsInRow_ == 0) {
        for (Block& block : other.blocks_)
            blocks_.push_back(std::move(block));
        rows_ += other.rows_;
        other = TResultStore(columns_);
        return;
    }
    // In mid-block the rows are added one by one, so that every block but the last holds 512 rows,
    // as Cell's division needs. Here other keeps its rows.
    for (int row = 0; row < other.rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const TCell cell = other.Cell(row, column);
            if (cell.Real)
                AddReal(*cell.Real);
            else
                Add(cell.Kind, cell.Bytes);
        }
    }
}

void TResultStore::StartBlock() {
    // Blocks of one result are much alike: room for the last one's bytes and a quarter more
    // spares the new one regrowing, and room never written to takes no memory.
    const std::size_t lastSize = blocks_.empty() ? firstBlockBytes_ : blocks_.back().size;
    // The last size is taken before this, since back() is the new, empty block from here on.
    blocks_.emplace_back();
    Grow(blocks_.back(), lastSize + lastSize / 4);
    blocks_.back().cells.reserve(static_cast<std::size_t>(RowsPerBlock) *
                                 static_cast<std::size_t>(columns_));
}

void TResultStore::Grow(Block& block, std::size_t more) {
    if (more > kMaxBlockBytes - block.size)
        throw EDatabaseError("The result holds more data in one block of rows than can be shown");
    // A block full at 4096 bytes that needs 100 more gets max(4196, 8192, 4096) = 8192. Near the
    // limit the doubling is capped, and the check above ensures the needed bytes still fit.
    const std::size_t capacity =
        std::min(kMaxBlockBytes, std::max({block.size + more, 2 * block.capacity, kMinBlockBytes}));
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (block.size > 0)
        std::memcpy(bytes.get(), block.bytes.get(), block.size);
    block.bytes = std::move(bytes);
    block.capacity = capacity;
}

// Counts reserved room, not bytes in use: one row of 10 columns already counts at least 4096 + 512
// * 10 * 4 = 24576.
std::size_t TResultStore::ByteSize() const {
    std::size_t size = 0;
    for (const Block& block : blocks_)
        size += block.capacity + block.cells.capacity() * sizeof(std::uint32_t);
    return size;
}
