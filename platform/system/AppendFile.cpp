#include "AppendFile.h"

#include "BatchMark.h"
#include "InOutError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file system without Unix modes (vfat, exFAT, a CIFS share) refuses them: the log is then as
// private as its file system makes it, and logging goes on.
bool KeepsNoModes(int errorCode) {
    return errorCode == EPERM || errorCode == ENOTSUP;
}

const char* KindOf(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a named pipe (FIFO)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "a special file";
    }
}

// The lock is tried again after pauses that grow to this, so a wait ends soon after the other
// writer lets go, or after a cancel.
constexpr std::chrono::milliseconds kLockPauseMax{50};
} // namespace

// Non-blocking, so that a named pipe without a reader fails at once rather than waiting.
TAppendFile::TAppendFile(const std::filesystem::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0600);
    if (fd_ < 0) {
        const int failure = errno;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            RefuseKind(info.st_mode);
        Raise(failure);
    }
    try {
        Check();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

void TAppendFile::Check() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        Raise(errno);
    if (!S_ISREG(info.st_mode))
        RefuseKind(info.st_mode);
    if (::fcntl(fd_, F_SETFL, O_APPEND) != 0)
        Raise(errno);
    if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600 && ::fchmod(fd_, 0600) != 0 &&
        !KeepsNoModes(errno))
        Raise(errno);
}

void TAppendFile::RefuseKind(unsigned mode) const {
    throw Exception("Cannot append to file " + path_.string() + ": it is " + KindOf(mode) +
                    ", not a regular file");
}

TAppendFile::~TAppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void TAppendFile::Raise(int errorCode) const {
    RaiseInOutError(errorCode, "Cannot append to file " + path_.string());
}

bool TAppendFile::WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The kernel starts writing a file back only once a tenth of memory or so waits to be written, so
// a large batch would reach the disk only at the fsync, after all of it was made: the disk now
// writes while the rest is made. Starting it is only a hint; the fsync reports data that did not
// reach the disk.
constexpr off_t kWritebackBytes = off_t{16} << 20;

void TAppendFile::StartWriteback(off_t& from) const {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end - from < kWritebackBytes)
        return;
    ::sync_file_range(fd_, from, end - from, SYNC_FILE_RANGE_WRITE);
    from = end;
}

bool TAppendFile::WritePieces(const TPieces& pieces) {
    off_t writeback = ::lseek(fd_, 0, SEEK_END);
    for (std::string piece; pieces(piece); piece.clear()) {
        if (!WriteAll(piece))
            return false;
        StartWriteback(writeback);
    }
    return ::fsync(fd_) == 0;
}

int TAppendFile::AppendPieces(const TPieces& pieces) {
    const TBatchMark mark(path_, fd_);
    mark.CutTornBatch();
    // The length is taken under the lock: no cooperating writer appends between it and the cut.
    struct stat before {};
    if (::fstat(fd_, &before) != 0)
        return errno;
    mark.Begin(before.st_size);
    const auto cutBack = [&] { return ::ftruncate(fd_, before.st_size) == 0 && ::fsync(fd_) == 0; };
    int failure = 0;
    try {
        if (!WritePieces(pieces))
            failure = errno;
    } catch (...) {
        if (cutBack())
            mark.End();
        throw;
    }
    if (failure != 0 && !cutBack())
        return errno; // the mark stays, so the next writer cuts the batch off
    mark.End();
    return failure;
}

// Tried rather than awaited: a blocked flock is given up by no cancel.
bool TAppendFile::Lock(const TGiveUp& giveUp) {
    std::chrono::milliseconds pause{1};
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            Raise(errno);
        if (giveUp())
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLockPauseMax);
    }
    return true;
}

bool TAppendFile::Append(const TPieces& pieces, const TGiveUp& giveUp) {
    if (!Lock(giveUp))
        return false;
    int failure = 0;
    try {
        failure = AppendPieces(pieces);
    } catch (...) {
        ::flock(fd_, LOCK_UN);
        throw;
    }
    ::flock(fd_, LOCK_UN);
    if (failure != 0)
        Raise(failure);
    return true;
}

bool TAppendFile::AwaitUnlocked(const TGiveUp& giveUp) {
    if (!Lock(giveUp))
        return false;
    ::flock(fd_, LOCK_UN);
    return true;
}

void TAppendFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Raise(errno);
}
