#pragma once
#include "Driver.h"
#include "Mutex.h"
#include "ResultStore.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>

// Reads the rest of an open result on the database's call thread, a piece at a time, and hands
// the rows over to the query's thread. It ends the statement once the result is read through
// (so the engine releases its locks and snapshot), fails, or would pass its memory ceiling.
// Owned by its query; ReadPiece runs on the call thread, Take on the query's.
class TResultReader {
public:
    TResultReader(std::unique_ptr<TCursor> cursor, int rowsRead, std::size_t bytesRead,
                  std::size_t ceiling);

    // Reads the next piece of rows; false once there is nothing more to read.
    bool ReadPiece();

    // Moves the rows read since the last call to the end of rows; raises a failure of the
    // reading once, after the rows read before it.
    void Take(TResultStore& rows);
    // Nothing more will come: the result is read through, failed, or stopped at the ceiling.
    bool Ended() const;
    // The reading stopped at the memory ceiling while the result went on.
    bool Stopped() const;
    // When the last piece was read; once Ended.
    std::chrono::steady_clock::time_point EndedAt() const;

private:
    void Finish() REQUIRES(mutex_); // on the call thread

    // The call thread's own.
    std::unique_ptr<TCursor> cursor_;
    int rowsRead_;
    std::size_t bytesRead_;
    std::size_t ceiling_;
    std::size_t lastPieceBytes_ = 0;
    std::size_t lastBlockBytes_ = 0; // the fullest block read yet, to size the next piece's
    // Shared, under the lock.
    mutable TMutex mutex_;
    std::deque<TResultStore> pieces_ GUARDED_BY(mutex_);
    std::exception_ptr failure_ GUARDED_BY(mutex_);
    bool stopped_ GUARDED_BY(mutex_) = false;
    std::chrono::steady_clock::time_point endedAt_ GUARDED_BY(mutex_);
    // Also read without the lock, so a thread that looks for rows often takes the lock only
    // when some came: pieces or a failure are waiting; nothing more will be read.
    std::atomic<bool> pending_{false};
    std::atomic<bool> ended_{false};
};
