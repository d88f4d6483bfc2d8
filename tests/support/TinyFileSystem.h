#pragma once
#include <filesystem>

// A tiny tmpfs mounted over a folder for one test, for real "disk full" failures. Mounting needs
// root; Mounted() says whether it worked.
class TTinyFileSystem {
public:
    explicit TTinyFileSystem(const std::filesystem::path& where);
    ~TTinyFileSystem();
    TTinyFileSystem(const TTinyFileSystem&) = delete;
    TTinyFileSystem& operator=(const TTinyFileSystem&) = delete;
    bool Mounted() const { return mounted_; }
    // Mounts it again read-only, for real "read-only file system" failures, which root meets too.
    void MakeReadOnly() const;

private:
    std::filesystem::path where_;
    bool mounted_;
};
