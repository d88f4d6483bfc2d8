#include "TextFileBlocks.h"

#include "InOutError.h"
#include "TextFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TTextFileBlocks::TTextFileBlocks(const std::filesystem::path& path)
    : path_(std::filesystem::absolute(path)), fd_(OpenTextFile(path, size_)) {}

TTextFileBlocks::TTextFileBlocks(const TTextFileBlocks& file)
    : path_(file.path_), size_(file.size_), fd_(::fcntl(file.fd_, F_DUPFD_CLOEXEC, 0)),
      windows1250_(file.windows1250_) {
    if (fd_ < 0)
        RaiseInOutError(errno, "Cannot read file " + path_.string());
}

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
    done_ = 0;
    afterReturn_ = false;
}

// No further than the size the file had when opened: a file that grows as it is read (the log,
// run onto itself) is read as it was.
std::size_t TTextFileBlocks::ReadBlock(char* into) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(BlockBytes, size_ - done_));
    std::size_t got = 0;
    while (got < want) {
        const std::size_t more = ReadFromFile(fd_, into + got, want - got, done_ + got);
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
    AppendLines(windows1250_ ? std::string_view(FromWindows1250(bytes)) : bytes, text);
    return !bytes.empty();
}

bool TTextFileBlocks::ReadBytes(std::string& bytes) {
    const std::size_t had = bytes.size();
    bytes.resize(had + BlockBytes);
    bytes.resize(had + ReadBlock(bytes.data() + had));
    return bytes.size() > had;
}

// CR LF and a CR alone end a line as LF does, as the editor takes them; a CR that ends a block
// may be followed by the LF that starts the next.
void TTextFileBlocks::AppendLines(std::string_view bytes, std::string& text) {
    const bool lineFeedOfReturn = afterReturn_ && !bytes.empty() && bytes.front() == '\n';
    if (!bytes.empty())
        afterReturn_ = bytes.back() == '\r';
    if (lineFeedOfReturn)
        bytes.remove_prefix(1);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t ret = bytes.find('\r', pos);
        text.append(bytes.substr(pos, ret == std::string_view::npos ? ret : ret - pos));
        if (ret == std::string_view::npos)
            break;
        text += '\n';
        pos = ret + 1 + (ret + 1 < bytes.size() && bytes[ret + 1] == '\n');
    }
}
