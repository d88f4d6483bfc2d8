#include "DataTemplate.h"

#include "ServerTools.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Holds an exclusive lock on a file while it exists.
class TFileLock {
public:
    explicit TFileLock(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + path.string());
    }
    ~TFileLock() { ::close(fd_); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int fd_;
};

// cp -a keeps the owner and the modes the server insists on (its system user, 0700).
void CopyTree(const fs::path& from, const fs::path& to) {
    RunTool({"cp", "-a", from.string(), to.string()}, to.parent_path());
}
} // namespace

void MakeDataDirectory(const std::string& kind, const fs::path& data,
                       const std::function<void()>& make) {
    const fs::path templates = VEDRUN_SERVER_TEMPLATES;
    fs::create_directories(templates);
    const TFileLock lock(templates / (kind + ".lock"));
    const fs::path made = templates / kind;
    if (fs::exists(made)) {
        CopyTree(made, data);
        return;
    }
    make();
    // Renamed into place whole, so a run cut short mid-copy leaves no half template behind.
    const fs::path partial = templates / (kind + ".partial");
    fs::remove_all(partial);
    CopyTree(data, partial);
    fs::rename(partial, made);
}
