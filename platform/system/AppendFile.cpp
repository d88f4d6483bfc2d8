#include "AppendFile.h"

#include "InOutError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TAppendFile::TAppendFile(const std::filesystem::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        Raise(errno);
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
    // The length is taken under the lock: no cooperating writer appends between it and the cut.
    struct stat before {};
    if (::fstat(fd_, &before) != 0)
        return errno;
    const auto cutBack = [&] { return ::ftruncate(fd_, before.st_size) == 0 && ::fsync(fd_) == 0; };
    try {
        if (WritePieces(pieces))
            return 0;
    } catch (...) {
        cutBack();
        throw;
    }
    const int failure = errno;
    return cutBack() ? failure : errno;
}

void TAppendFile::Append(const TPieces& pieces) {
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR)
            Raise(errno);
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
}

void TAppendFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Raise(errno);
}
