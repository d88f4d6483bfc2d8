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

bool TAppendFile::WritePending() {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::fsync(fd_) == 0;
}

int TAppendFile::AppendPending() {
    // The length is taken under the lock: no cooperating writer appends between it and the cut.
    struct stat before {};
    if (::fstat(fd_, &before) != 0)
        return errno;
    if (WritePending())
        return 0;
    const int failure = errno;
    if (::ftruncate(fd_, before.st_size) != 0 || ::fsync(fd_) != 0)
        return errno;
    return failure;
}

void TAppendFile::Flush() {
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR)
            Raise(errno);
    const int failure = AppendPending();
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
