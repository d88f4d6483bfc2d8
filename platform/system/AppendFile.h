#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A text file opened for appending: created 0600 when missing, and one of ours made 0600 when it
// is not. Only a regular file: a directory, a named pipe or a device is refused at once, naming
// it, as opening a pipe could wait for a reader for ever. A batch reaches the file piece by piece
// at Append, then goes to disk (fsync). Append holds an exclusive advisory lock (flock) on the
// file while it writes, so cooperating writers never interleave their batches; a batch that fails
// part-way is cut off again under that lock, leaving the file byte for byte as it was, and no
// other writer's batch can have followed it; one whose writer was killed on the way is cut off by
// the next Append (TBatchMark). Every failure names the file: EInOutError, or
// Exception for a file of another kind. The destructor closes a file that is still open, so an
// error path never leaks the descriptor. Used by one thread at a time.
class TAppendFile {
public:
    explicit TAppendFile(const std::filesystem::path& path);
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    // Fills the piece with the next text to append; false once there is none. It may raise, and
    // the batch is then cut off as for a failed write.
    using TPieces = std::function<bool(std::string& piece)>;

    // Asked while another writer holds the lock, a few times a second: true gives the wait up.
    using TGiveUp = std::function<bool()>;

    // Appends the pieces as one batch; false, with nothing written, when the wait for the lock
    // was given up.
    bool Append(const TPieces& pieces, const TGiveUp& giveUp);
    // Waits until no other writer holds the lock, and lets it go again at once; false when the
    // wait was given up.
    bool AwaitUnlocked(const TGiveUp& giveUp);
    void Close();

private:
    // Refuses what is not a regular file, and makes the file private.
    void Check() const;
    [[noreturn]] void RefuseKind(unsigned mode) const;
    bool Lock(const TGiveUp& giveUp);
    bool WriteAll(std::string_view text);
    // Starts the disk's writing of what was written since `from`, once that is much, and moves
    // `from` past it.
    void StartWriteback(off_t& from) const;
    // Writes the pieces, then syncs; false with errno set when that failed.
    bool WritePieces(const TPieces& pieces);
    // The pieces appended whole, or the file cut back to its length before: 0, or the errno of
    // the failure.
    int AppendPieces(const TPieces& pieces);
    [[noreturn]] void Raise(int errorCode) const;

    std::filesystem::path path_;
    int fd_ = -1;
};
