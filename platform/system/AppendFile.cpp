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

void TAppendFile::WriteLine(std::string_view line) {
    pending_.append(line);
    pending_.append("\r\n");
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

bool TAppendFile::WritePending(const TPieces& pieces) {
    if (!WriteAll(pending_))
        return false;
    for (std::string piece; pieces && pieces(piece); piece.clear())
        if (!WriteAll(piece))
            return false;
    return ::fsync(fd_) == 0;
}

int TAppendFile::AppendPending(const TPieces& pieces) {
    // The length is taken under the lock: no cooperating writer appends between it and the cut.
    struct stat before {};
    if (::fstat(fd_, &before) != 0)
        return errno;
    const auto cutBack = [&] { return ::ftruncate(fd_, before.st_size) == 0 && ::fsync(fd_) == 0; };
    try {
        if (WritePending(pieces))
            return 0;
    } catch (...) {
        cutBack();
        throw;
    }
    const int failure = errno;
    return cutBack() ? failure : errno;
}

void TAppendFile::Flush() {
    FlushWith(nullptr);
}

void TAppendFile::FlushWith(const TPieces& pieces) {
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR)
            Raise(errno);
    int failure = 0;
    try {
        failure = AppendPending(pieces);
    } catch (...) {
        ::flock(fd_, LOCK_UN);
        throw;
    }
    ::flock(fd_, LOCK_UN);
    if (failure != 0)
        Raise(failure);
    pending_.clear();
}

void TAppendFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Raise(errno);
}
