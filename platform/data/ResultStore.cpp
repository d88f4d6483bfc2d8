#include "ResultStore.h"

#include "DatabaseError.h"

#include <limits>

TResultStore::TResultStore(int columnCount) : columns_(columnCount) {}

TCell TResultStore::Cell(int row, int column) const {
    const Block& block = blocks_.at(static_cast<std::size_t>(row / kBlockRows));
    const std::size_t index = static_cast<std::size_t>((row % kBlockRows) * columns_ + column);
    const std::uint32_t begin = index == 0 ? 0 : block.ends.at(index - 1);
    return TCell{block.kinds.at(index),
                 std::string_view(block.bytes).substr(begin, block.ends[index] - begin)};
}

void TResultStore::Add(TCellKind kind, std::string_view bytes) {
    if (cellsInRow_ == 0 && rows_ % kBlockRows == 0) {
        blocks_.emplace_back();
        blocks_.back().ends.reserve(static_cast<std::size_t>(kBlockRows * columns_));
        blocks_.back().kinds.reserve(static_cast<std::size_t>(kBlockRows * columns_));
    }
    Block& block = blocks_.back();
    if (block.bytes.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError("The result holds more data in one block of rows than can be shown");
    block.bytes.append(bytes);
    block.ends.push_back(static_cast<std::uint32_t>(block.bytes.size()));
    block.kinds.push_back(kind);
    if (++cellsInRow_ == columns_) {
        cellsInRow_ = 0;
        ++rows_;
    }
}

std::size_t TResultStore::ByteSize() const {
    std::size_t size = 0;
    for (const Block& block : blocks_)
        size += block.bytes.capacity() + block.ends.capacity() * sizeof(std::uint32_t) +
                block.kinds.capacity();
    return size;
}
