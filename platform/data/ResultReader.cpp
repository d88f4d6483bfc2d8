#include "ResultReader.h"

#include <algorithm>
#include <utility>

TResultReader::TResultReader(std::unique_ptr<TCursor> cursor, int rowsRead, std::size_t bytesRead,
                             std::size_t ceiling)
    : cursor_(std::move(cursor)), rowsRead_(rowsRead), bytesRead_(bytesRead), ceiling_(ceiling) {}

bool TResultReader::ReadPiece() {
    if (!cursor_)
        return false;
    // The next piece is about as big as the last: stop before it would pass the ceiling.
    if (bytesRead_ + lastPieceBytes_ > ceiling_) {
        const TLock lock(mutex_);
        stopped_ = true;
        Finish();
        return false;
    }
    // Pieces end on the store's block boundaries, so taking them moves blocks instead of cells.
    const int rows = TResultStore::RowsPerBlock - rowsRead_ % TResultStore::RowsPerBlock;
    TResultStore piece(static_cast<int>(cursor_->Fields().size()), lastBlockBytes_);
    std::exception_ptr failure;
    int fetched = 0;
    try {
        fetched = cursor_->Fetch(rows, piece);
    } catch (...) {
        failure = std::current_exception();
    }
    rowsRead_ += piece.RowCount();
    lastPieceBytes_ = piece.ByteSize();
    lastBlockBytes_ = std::max(lastBlockBytes_, piece.LastBlockBytes());
    bytesRead_ += lastPieceBytes_;
    const bool failed = static_cast<bool>(failure);
    const TLock lock(mutex_);
    if (piece.RowCount() > 0)
        pieces_.push_back(std::move(piece));
    // Handed over whole under the lock, so the thread that takes the failure is the one that
    // frees it: a reference kept here would be dropped after the lock, unordered with its reading.
    failure_ = std::move(failure);
    pending_ = !pieces_.empty() || failure_;
    if (failed || fetched < rows)
        Finish();
    return !ended_;
}

void TResultReader::Finish() {
    endedAt_ = std::chrono::steady_clock::now();
    cursor_.reset();
    ended_ = true;
}

void TResultReader::Take(TResultStore& rows) {
    if (!pending_)
        return;
    std::deque<TResultStore> pieces;
    std::exception_ptr failure;
    {
        const TLock lock(mutex_);
        pieces.swap(pieces_);
        failure = std::exchange(failure_, nullptr);
        pending_ = false;
    }
    for (TResultStore& piece : pieces)
        rows.Append(std::move(piece));
    if (failure)
        std::rethrow_exception(failure);
}

// Ended is set after the last piece is pending, so it is read first.
bool TResultReader::Ended() const {
    return ended_ && !pending_;
}

bool TResultReader::Stopped() const {
    const TLock lock(mutex_);
    return stopped_;
}

std::chrono::steady_clock::time_point TResultReader::EndedAt() const {
    const TLock lock(mutex_);
    return endedAt_;
}
