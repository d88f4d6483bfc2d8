#pragma once
#include "Exception.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where in a file, its line and column in characters from 1; 0 where nowhere.
struct TTextPlace {
    int Line = 0;
    std::uint64_t Column = 0;
};

// Why a file's text was refused as a script (see TTextFileBlocks::Examine): the message says it for
// a run of the file; what it found lets the editor word it for its own opening.
class ETextRefused : public Exception {
public:
    enum class TWhy { NulBytes, HidingEncoding, MixedUtf8, NotText, NotUtf16 };
    ETextRefused(const std::string& message, TWhy why, std::string encoding = {},
                 TTextPlace place = {})
        : Exception(message), why_(why), encoding_(std::move(encoding)), place_(place) {}
    TWhy Why() const { return why_; }
    // The client encoding it declares, for HidingEncoding.
    const std::string& Encoding() const { return encoding_; }
    // Of the first byte that tells it.
    TTextPlace Place() const { return place_; }

private:
    TWhy why_;
    std::string encoding_;
    TTextPlace place_;
};

// A script file read forward in blocks, so that a file too large to be held whole still runs.
// Examine reads it through first and tells how its text reaches the engine, so that no block is
// given in a form that a later byte of the file disproves: as its bytes stand where it declares
// its client encoding or is UTF-8 throughout; from Windows-1250 where it declares nothing and
// every byte is a letter of that code page, with no UTF-8 letters among them; from UTF-16 where
// it starts with that byte order mark. Line ends stay as they are. Owned by one thread; a copy
// reads on another.
class TTextFileBlocks {
public:
    static constexpr std::size_t BlockBytes = std::size_t{4} << 20;

    // Raises EFOpenError when the file cannot be opened.
    explicit TTextFileBlocks(const std::filesystem::path& path);
    // A copy is a second reader of the same file from its start, read as the file's Examine
    // found it, with no OnBlock: it may read on another thread while the file is read.
    TTextFileBlocks(const TTextFileBlocks& file);
    ~TTextFileBlocks();
    TTextFileBlocks& operator=(const TTextFileBlocks&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // As the file was when opened: it is read no further.
    std::uint64_t Size() const { return size_; }
    // The file's bytes read since the start.
    std::uint64_t Done() const { return done_; }
    // Called after every block read (not at the end), whoever reads it; it may raise to give the
    // reading up.
    std::function<void()> OnBlock;

    // Reads the file through and back to its start. Raises ETextRefused, naming the file, where it
    // holds a NUL byte (as no text file does), declares an encoding whose letters can hide ASCII
    // bytes (HidesAscii), or declares none and is neither UTF-8 nor Windows-1250 text, or holds
    // UTF-8 letters and bytes that are not UTF-8 (naming the first one's line and column).
    void Examine();
    void Rewind();
    // Appends the next block's text as it reaches the engine; false once the file has ended.
    bool Read(std::string& text);
    // After Examine: where that text first holds a byte that is not UTF-8 ("line 3, column 5"),
    // or nullopt. Reads the file up to there, and leaves it at its start.
    std::optional<std::string> FirstNonUtf8();

    enum class TForm { Bytes, Windows1250, Utf16Le, Utf16Be };

private:
    // Reads the next block's bytes as they stand in the file into `into`, BlockBytes long;
    // how many it read, 0 at the file's end.
    std::size_t ReadBlock(char* into);
    // The line and column, in characters from 1, of the byte at `offset`.
    TTextPlace PlaceOf(std::uint64_t offset);
    [[noreturn]] void RefuseText(const std::string& why, ETextRefused::TWhy kind,
                                 std::uint64_t offset);
    void ExamineUtf16();
    void AppendUtf16(std::string_view bytes, std::string& text);

    std::filesystem::path path_;
    std::uint64_t size_ = 0; // before fd_, whose opening sets it
    int fd_;
    std::uint64_t done_ = 0;
    TForm form_ = TForm::Bytes;
    std::optional<std::uint64_t> firstNonUtf8_; // of its bytes, where they go as they stand
    std::string buffer_;
    std::string unfinished_; // UTF-16 bytes that the block before left unfinished
};
