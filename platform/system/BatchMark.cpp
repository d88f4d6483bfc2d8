#include "BatchMark.h"

#include "InOutError.h"

#include <cerrno>
#include <charconv>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct TMarkFile {
    int fd;
    ~TMarkFile() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

TBatchMark::TBatchMark(const std::filesystem::path& file, int fd)
    : file_(file), path_(file.string() + ".writing"), fd_(fd) {}

// Named by the file appended to: the mark is the writer's own affair.
void TBatchMark::Raise(int errorCode) const {
    RaiseInOutError(errorCode, "Cannot append to file " + file_.string());
}

// A mark that cannot be read as a length is no mark of ours: it is left, and so is the file.
void TBatchMark::CutTornBatch() const {
    const TMarkFile mark{::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (mark.fd < 0) {
        if (errno != ENOENT)
            Raise(errno);
        return;
    }
    char text[32];
    const ssize_t got = ::read(mark.fd, text, sizeof text);
    off_t from = 0;
    if (got <= 0 || std::from_chars(text, text + got, from).ec != std::errc())
        return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        Raise(errno);
    if (info.st_size > from && (::ftruncate(fd_, from) != 0 || ::fsync(fd_) != 0))
        Raise(errno);
    End();
}

void TBatchMark::Begin(off_t from) const {
    const TMarkFile mark{
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (mark.fd < 0)
        Raise(errno);
    const std::string text = std::to_string(from);
    const ssize_t written = ::write(mark.fd, text.data(), text.size());
    if (written < 0 || ::fsync(mark.fd) != 0)
        Raise(errno);
    if (static_cast<std::size_t>(written) != text.size())
        Raise(ENOSPC); // a write this short only stops at a full disk
}

void TBatchMark::End() const {
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        Raise(errno);
}
