#include "AppendFile.h"

#include "InOutError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TAppendFile::TAppendFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        RaiseInOutError(errno);
}

TAppendFile::~TAppendFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void TAppendFile::WriteLine(std::string_view line) {
    pending_.append(line);
    pending_.append("\r\n");
}

void TAppendFile::Flush() {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            RaiseInOutError(errno);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
    if (::fsync(fd_) != 0)
        RaiseInOutError(errno);
}

void TAppendFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        RaiseInOutError(errno);
}
