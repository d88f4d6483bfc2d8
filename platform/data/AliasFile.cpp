/*
 * Turns the alias file's text into alias definitions and answers lookups by name. A lookup reads
 * the file anew, parses it in one pass that raises at the first fault, and falls back to a
 * built-in SQLite alias when no section has the name. Values stay text until asked for: Number,
 * Flag and ConnectTimeout check them then, so a bad number surfaces at its use, not while the file
 * is parsed.
 */
#include "AliasFile.h"

#include "DatabaseError.h"
#include "Strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
std::string Trim(const std::string& text) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    // In a text of blanks only, the forward search stops at the end and the backward one at the
    // start; the comparison turns that crossed pair into an empty string.
    return begin < end ? std::string(begin, end) : std::string();
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// getenv is safe on any thread here: the program never changes its environment.
std::filesystem::path Home() {
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe)
    return home ? home : "";
}

// A variable that is unset, empty or not an absolute path gives way to the fallback under the home
// directory.
std::filesystem::path XdgDirectory(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); // NOLINT(concurrency-mt-unsafe): see Home
        value && *value == '/')
        return value;
    return Home() / fallback;
}

// "~/" is the home directory; a relative path is relative to the alias file's folder.
std::filesystem::path ResolvePath(const std::string& value, const std::filesystem::path& file) {
    // Both characters are cut off: joined to a path that begins with a slash, the home directory
    // would be dropped. Other uses of "~", such as "~name/x", count as relative paths.
    if (value.rfind("~/", 0) == 0)
        return Home() / value.substr(2);
    const std::filesystem::path path(value);
    return path.is_absolute() ? path : file.parent_path() / path;
}

[[noreturn]] void Fault(const std::filesystem::path& path, int line, const std::string& what) {
    throw EDatabaseError("Alias file " + path.string() + ", line " + std::to_string(line) + ": " +
                         what);
}

// Can run only once a section is complete, since DRIVER may stand on any of its lines; hence the
// caller passes the line of the section's heading.
void CheckAlias(const TAliasDef& alias, const std::filesystem::path& path, int line) {
    if (alias.Driver.empty())
        Fault(path, line, "alias '" + alias.Name + "' has no DRIVER key");
}
} // namespace

// A missing key and one with an empty value look the same to callers: both give an empty string.
std::string TAliasDef::Key(const std::string& name) const {
    const auto found = Keys.find(Upper(name));
    return found == Keys.end() ? std::string() : found->second;
}

std::size_t TAliasDef::Number(const std::string& name, const std::string& unit,
                              std::size_t fallback) const {
    const std::string text = Key(name);
    if (text.empty())
        return fallback;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "15s" stops the conversion at the "s", "-5" and an
    // overflowing number give an error, and 0 is refused by itself.
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        throw EDatabaseError("Alias '" + Name + "' has " + Upper(name) + "=" + text +
                             "; give a whole number of " + unit + " greater than 0");
    return value;
}

bool TAliasDef::Flag(const std::string& name) const {
    const std::string text = Key(name);
    if (text.empty() || SameText(text, "NO"))
        return false;
    if (SameText(text, "YES"))
        return true;
    throw EDatabaseError("Alias '" + Name + "' has " + Upper(name) + "=" + text +
                         "; give YES or NO");
}

// A day is more than any connect takes; a larger value would overflow the drivers' own units.
int TAliasDef::ConnectTimeout() const {
    constexpr std::size_t kDefaultSeconds = 15;
    constexpr std::size_t kMostSeconds = std::size_t{24} * 60 * 60;
    // Capped before the cast, so the value fits an int: 100000 becomes 86400.
    return static_cast<int>(
        std::min(Number("CONNECT TIMEOUT", "seconds", kDefaultSeconds), kMostSeconds));
}

TAliasFile TAliasFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as one without aliases; its path is kept for the message
    // in FindAlias.
    if (!in)
        return Parse({}, path);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

TAliasFile TAliasFile::Parse(const std::string& text, const std::filesystem::path& path) {
    TAliasFile file;
    file.path_ = path;
    const TStrings lines = SplitLines(text);
    int sectionLine = 0;
    for (int number = 1; number <= lines.Count(); ++number) {
        const std::string line = Trim(std::string(lines[number - 1]));
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // Three characters are the least that hold a name, so "[]" is refused.
            if (line.back() != ']' || line.size() < 3)
                Fault(path, number, "a section name must stand between [ and ]");
            // The next heading closes the section before it; the last section is checked after the
            // loop.
            if (!file.aliases_.empty())
                CheckAlias(file.aliases_.back(), path, sectionLine);
            const std::string name = line.substr(1, line.size() - 2);
            if (file.Find(name))
                Fault(path, number, "alias '" + name + "' is defined twice");
            file.aliases_.push_back(TAliasDef{name, {}, {}});
            sectionLine = number;
            continue;
        }
        // Only the first "=" divides the line, so a value may contain more of them.
        const auto equals = line.find('=');
        if (equals == std::string::npos || Trim(line.substr(0, equals)).empty())
            Fault(path, number, "expected a [section] or a KEY = value line");
        if (file.aliases_.empty())
            Fault(path, number, "a key must follow a [section]");
        TAliasDef& alias = file.aliases_.back();
        const std::string key = Upper(Trim(line.substr(0, equals)));
        // A key given twice in a section keeps its last value.
        alias.Keys[key] = Trim(line.substr(equals + 1));
        if (key == "DRIVER")
            alias.Driver = Upper(alias.Keys[key]);
        if (key == "PATH")
            alias.Keys[key] = ResolvePath(alias.Keys[key], path).string();
    }
    if (!file.aliases_.empty())
        CheckAlias(file.aliases_.back(), path, sectionLine);
    return file;
}

// Returns a copy, which may outlive the file object, as it does in FindAlias.
std::optional<TAliasDef> TAliasFile::Find(const std::string& name) const {
    for (const auto& alias : aliases_)
        if (SameText(alias.Name, name))
            return alias;
    return std::nullopt;
}

std::filesystem::path AliasFilePath() {
    return XdgDirectory("XDG_CONFIG_HOME", ".config") / "vedrun" / "aliases.ini";
}

std::filesystem::path BuiltInDatabasePath() {
    return XdgDirectory("XDG_DATA_HOME", ".local/share") / "vedrun" / "KELMA.sqlite";
}

TAliasDef FindAlias(const std::string& name) {
    const TAliasFile file = TAliasFile::Read(AliasFilePath());
    // The file comes first, so a section of its own named KELMA replaces the built-in alias.
    if (auto alias = file.Find(name))
        return *alias;
    if (SameText(name, "KELMA")) {
        return TAliasDef{
            "KELMA", "SQLITE", {{"PATH", BuiltInDatabasePath().string()}, {"CREATE", "YES"}}};
    }
    throw EDatabaseError("Alias '" + name + "' is not defined in " + file.Path().string());
}

void MakeAliasFolder(const TAliasDef& alias) {
    // Compares the path as text, not the alias's name; for other paths no folder is made.
    if (alias.Key("PATH") != BuiltInDatabasePath().string())
        return;
    const std::filesystem::path folder = BuiltInDatabasePath().parent_path();
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed)
        throw EDatabaseError("Cannot make the folder " + folder.string() + " for the database " +
                             alias.Name + ": " + failed.message());
}
