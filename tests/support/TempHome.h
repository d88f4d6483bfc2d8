#pragma once
#include <filesystem>
#include <string>

// A fresh temporary directory that stands as the user's home (and so as drive C:) for one test;
// the XDG directories fall back under it. Restores the environment and removes the tree after.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();
    TTempHome(const TTempHome&) = delete;
    TTempHome& operator=(const TTempHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    // Writes a file below the home, creating its folders.
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
    std::string oldHome_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
