#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// A text file read forward in blocks, as UTF-8, its code page taken as ReadTextFile takes a file
// whole: Examine reads it through first, so that no block is given in a code page that a later
// byte of the file disproves. For files too large to be held whole.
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

    // Reads the file through and back to its start: raises Exception where it holds a NUL byte,
    // as no text file does.
    void Examine();
    void Rewind();
    // Appends the next block to text, as UTF-8, its lines ended by LF; false once the file has
    // ended.
    bool Read(std::string& text);
    // Appends the next block's bytes as they stand in the file; false once the file has ended.
    bool ReadBytes(std::string& bytes);

private:
    // Reads the next block's bytes as they stand in the file into `into`, BlockBytes long;
    // how many it read, 0 at the file's end.
    std::size_t ReadBlock(char* into);
    void AppendLines(std::string_view bytes, std::string& text);

    std::filesystem::path path_;
    std::uint64_t size_ = 0; // before fd_, whose opening sets it
    int fd_;
    std::uint64_t done_ = 0;
    bool windows1250_ = false;
    bool afterReturn_ = false; // the block before ended in CR
    std::string buffer_;
};
