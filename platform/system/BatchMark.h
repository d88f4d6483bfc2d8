#pragma once
#include <filesystem>
#include <sys/types.h>

// Where the batch being appended to a file began, kept in a file beside it ("<file>.writing")
// while the batch is written: a writer killed on the way leaves the mark, and the next writer
// cuts the torn batch off before it appends, so the file holds whole batches only. Used under the
// file's lock by one thread.
class TBatchMark {
public:
    // `fd` is the file's, open for writing.
    TBatchMark(const std::filesystem::path& file, int fd);

    // Cuts the file back to where a batch left unfinished began, if one was.
    void CutTornBatch() const;
    // Marks a batch as begun at the file's length `from`; on the disk before any of it is.
    void Begin(off_t from) const;
    // The batch has ended, whole or cut off again.
    void End() const;

private:
    [[noreturn]] void Raise(int errorCode) const;

    std::filesystem::path file_;
    std::filesystem::path path_; // the mark's
    int fd_;
};
