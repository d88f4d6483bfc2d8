/*
 * Points HOME at a new directory for the object's lifetime and reads and writes files below it.
 * The environment is process-wide, so two of these should not overlap unless they are nested.
 */
#include "TempHome.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TTempHome::TTempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vedrun-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* home = std::getenv("HOME"))
        oldHome_ = home;
    ::setenv("HOME", path_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

TTempHome::~TTempHome() {
    ::setenv("HOME", oldHome_.c_str(), 1);
    std::error_code ignored;
    // A test may have taken permissions away from the directory, which would stop the removal. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TTempHome::Write(const std::string& relative, const std::string& bytes) const {
    const auto path = path_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TTempHome::Read(const std::string& relative) const {
    return ReadFileBytes(path_ / relative);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
