#pragma once
#include "Exception.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A file could not be opened for reading: "Cannot open file <full path>".
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// The largest file ReadTextFile takes: an editor holds no more.
constexpr std::uint64_t MaxTextFileBytes = std::uint64_t{256} * 1024 * 1024;

// Reads a text file whole and gives it as UTF-8. A file that is not valid UTF-8 is taken as
// Windows-1250, the code page of the Slovenian systems such files come from, so no letter is lost.
// Raises EFOpenError when the file cannot be opened, Exception when it is no text an editor holds.
std::string ReadTextFile(const std::filesystem::path& path);

// Opens a file for reading, with its size; raises EFOpenError for a file it cannot open or a
// folder.
int OpenTextFile(const std::filesystem::path& path, std::uint64_t& size);

// Reads up to size bytes of an open file from offset on; 0 at its end. Raises EInOutError. The
// file's own offset is left alone, so two readers may share the file.
std::size_t ReadFromFile(int fd, char* into, std::size_t size, std::uint64_t offset);

bool IsValidUtf8(std::string_view bytes);

// The bytes read as Windows-1250, in UTF-8; a byte the code page leaves undefined is dropped.
std::string FromWindows1250(std::string_view bytes);

// How many of the last bytes start a UTF-8 sequence that the bytes do not finish (0 to 3).
std::size_t UnfinishedUtf8(std::string_view bytes);
