/*
 * Saves a file through a temporary one that is renamed over the target. The constructor creates
 * it, Write fills it, and Commit syncs, closes and renames, in that order. fd_ and temporary_
 * record what is left to clean up, so Discard can run after a failure at any step and again from
 * the destructor.
 */
#include "ReplaceFile.h"

#include "InOutError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
// A hidden name in the target's folder, so the rename stays within one file system.
std::filesystem::path TemporaryName(const std::filesystem::path& target, int attempt) {
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
            std::to_string(attempt) + ".tmp");
}
} // namespace

TReplaceFile::TReplaceFile(const std::filesystem::path& target)
    : target_(std::filesystem::absolute(target)) {
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses a name already in use, and the next attempt number is then tried.
        if (fd_ < 0 && errno != EEXIST)
            RaiseInOutError(errno, "Cannot save file " + target_.string());
    }
}

TReplaceFile::~TReplaceFile() {
    Discard();
}

void TReplaceFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            Fail(errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TReplaceFile::Commit() {
    // A file system may report a full disk only when the data reaches it, at fsync or close.
    if (::fsync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    // Given up before the close, so that Discard cannot close the same number again after another
    // thread has been handed it.
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    temporary_.clear();
}

void TReplaceFile::Fail(int errorCode) {
    Discard();
    RaiseInOutError(errorCode, "Cannot save file " + target_.string());
}

void TReplaceFile::Discard() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty())
        ::unlink(std::exchange(temporary_, {}).c_str());
}
