/*
 * Maps drive paths onto the user's home directory and creates directories there. NativePath cuts
 * the path at either slash and appends the parts to the root that DriveRoot gives for C:, in
 * either case of the letter. ForceDirectories goes through NativePath, then makes the chain from
 * the top down. Another drive or an unknown home raises Exception, while a failed mkdir gives
 * false.
 */
#include "DrivePath.h"

#include "Exception.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// getenv is safe on any thread here: the program never changes its environment.
std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) // NOLINT(concurrency-mt-unsafe)
        return home;
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> names{};
    if (getpwuid_r(getuid(), &entry, names.data(), names.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    throw Exception("The home directory, which stands for drive C:, is not known");
}

std::filesystem::path DriveRoot(char drive) {
    if (std::toupper(static_cast<unsigned char>(drive)) != 'C')
        throw Exception(std::string("Drive ") + drive + ": does not exist");
    return HomeDirectory();
}

bool IsDirectory(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::filesystem::path NativePath(const std::string& drivePath) {
    if (drivePath.size() < 2 || drivePath[1] != ':')
        return std::filesystem::path(drivePath);
    std::filesystem::path path = DriveRoot(drivePath[0]);
    std::string part;
    // The added backslash ends the last part as well: "C:\Temp\a.sql" yields "Temp", then "a.sql".
    for (char c : drivePath.substr(2) + '\\') {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (!part.empty())
            path /= part;
        part.clear();
    }
    return path;
}

bool ForceDirectories(const std::string& drivePath) {
    std::filesystem::path chain;
    for (const auto& part : NativePath(drivePath)) {
        chain /= part;
        // EEXIST passes because another process may have just made the directory; the check after
        // the loop catches a plain file of that name.
        if (!IsDirectory(chain) && ::mkdir(chain.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return IsDirectory(chain);
}
