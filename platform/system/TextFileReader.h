#pragma once
#include "Exception.h"

#include <filesystem>
#include <string>

// A file could not be opened for reading: "Cannot open file <full path>".
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Reads a text file whole and gives it as UTF-8. A file that is not valid UTF-8 is taken as
// Windows-1250, the code page of the Slovenian systems such files come from, so no letter is lost.
// Raises EFOpenError when the file cannot be opened, Exception when it is no text an editor holds.
std::string ReadTextFile(const std::filesystem::path& path);

bool IsValidUtf8(const std::string& bytes);
