#include "TextFileBlocks.h"

#include "InOutError.h"
#include "TextFileReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

TTextFileBlocks::TTextFileBlocks(const std::filesystem::path& path)
    : path_(std::filesystem::absolute(path)), fd_(OpenTextFile(path, size_)) {}

TTextFileBlocks::~TTextFileBlocks() {
    ::close(fd_);
}

// Valid UTF-8 throughout, a sequence cut by a block's end finished by the next, or else
// Windows-1250.
void TTextFileBlocks::Examine() {
    std::string block;
    std::size_t kept = 0; // the bytes of a sequence the block before left unfinished
    bool utf8 = true;
    for (;;) {
        block.resize(kept + BlockBytes);
        const std::size_t got = ReadBlock(block.data() + kept);
        if (got == 0)
            break;
        if (std::memchr(block.data() + kept, '\0', got))
            throw Exception("File " + path_.string() + " holds NUL bytes: it is not a text file");
        const std::string_view bytes(block.data(), kept + got);
        kept = UnfinishedUtf8(bytes);
        utf8 = utf8 && IsValidUtf8(bytes.substr(0, bytes.size() - kept));
        std::memmove(block.data(), bytes.data() + bytes.size() - kept, kept);
    }
    windows1250_ = !utf8 || kept > 0;
    Rewind();
}

void TTextFileBlocks::Rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        RaiseInOutError(errno, "Cannot read file " + path_.string());
    done_ = 0;
}

std::size_t TTextFileBlocks::ReadBlock(char* into) {
    std::size_t got = 0;
    while (got < BlockBytes) {
        const std::size_t more = ReadFromFile(fd_, into + got, BlockBytes - got);
        if (more == 0)
            break;
        got += more;
    }
    done_ += got;
    if (OnBlock && got > 0)
        OnBlock();
    return got;
}

bool TTextFileBlocks::Read(std::string& text) {
    buffer_.resize(BlockBytes);
    const std::string_view bytes(buffer_.data(), ReadBlock(buffer_.data()));
    if (windows1250_)
        text += FromWindows1250(bytes);
    else
        text.append(bytes);
    return !bytes.empty();
}
