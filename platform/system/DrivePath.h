#pragma once
#include <filesystem>
#include <string>

// Maps a drive path such as "C:\Temp\Modify.Sql" to a native path. Drive C: is the user's home
// directory ($HOME), so the same fixed names work on every account and tests can move it.
std::filesystem::path NativePath(const std::string& drivePath);

// Creates every missing directory of the chain (mode 0700); true when the directory exists after.
bool ForceDirectories(const std::string& drivePath);
