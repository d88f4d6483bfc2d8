#pragma once
#include <filesystem>
#include <functional>
#include <string>

// Makes a throwaway server's data directory `data` (inside the server's own folder) as `make`
// does, but only once per test run: ctest starts a test program per test case, and initdb or
// mariadb-install-db take seconds each time. The first server of a kind makes its directory and
// leaves a copy in the build's server-templates folder; later ones, in any process, copy that,
// one process at a time per kind. ctest empties the folder before and after a run (the fixture
// server_templates), so a run never starts from a server's older layout.
void MakeDataDirectory(const std::string& kind, const std::filesystem::path& data,
                       const std::function<void()>& make);
