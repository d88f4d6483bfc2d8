#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the bytes of a script file tell of how to read them, taken block by block as the file is
// read through: whether they are UTF-8 throughout (else where the first byte that is not UTF-8
// lies), whether UTF-8 letters of the Latin alphabets or their punctuation are among them,
// whether every byte is a letter of Windows-1250, and the client encodings its lines declare
// (DeclaredEncoding). One thread.
class TTextCensus {
public:
    // The next bytes, whole UTF-8 sequences only, from `offset` in the file on.
    void TakeLetters(std::string_view bytes, std::uint64_t offset);
    // The next bytes as the file holds them, for its lines.
    void TakeLines(std::string_view bytes);
    // After the file's last bytes.
    void End();

    std::optional<std::uint64_t> FirstNonUtf8() const { return firstNonUtf8_; }
    bool LatinUtf8() const { return latinUtf8_; }
    bool Windows1250() const { return windows1250_; }
    const std::vector<std::string>& Declared() const { return declared_; }

private:
    void TakeLine(std::string_view line);

    std::optional<std::uint64_t> firstNonUtf8_;
    bool latinUtf8_ = false;
    bool windows1250_ = true;
    std::vector<std::string> declared_;
    std::string head_;    // the start of a line that the bytes before left unended
    bool carried_ = true; // head_ holds one; the file starts with a line
};
