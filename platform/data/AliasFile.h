#pragma once
#include "Driver.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The engine's alias file, an INI file: one [section] per alias, "KEY = value" lines below it,
// blank lines and lines starting with ';' or '#' ignored. Section names are kept as written (blanks
// too) and compared without regard to case. The program only reads it.
class TAliasFile {
public:
    // Parses the file; raises EDatabaseError naming the file and line of the first fault.
    static TAliasFile Read(const std::filesystem::path& path);
    static TAliasFile Parse(const std::string& text, const std::filesystem::path& path);

    std::optional<TAliasDef> Find(const std::string& name) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::vector<TAliasDef> aliases_;
};

// ~/.config/vedrun/aliases.ini, or under $XDG_CONFIG_HOME.
std::filesystem::path AliasFilePath();
// Where the built-in KELMA database lives: ~/.local/share/vedrun/KELMA.sqlite, or under
// $XDG_DATA_HOME.
std::filesystem::path BuiltInDatabasePath();

// The alias of that name: the file's, else the built-in KELMA; raises for any other name.
TAliasDef FindAlias(const std::string& name);
// Before a connect to the alias: the built-in database's folder, made on its first use.
void MakeAliasFolder(const TAliasDef& alias);
