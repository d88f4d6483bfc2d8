/*
 * Opens and reads files, and turns their bytes into UTF-8. ReadTextFile takes a file whole through
 * ReadAll, then keeps it if IsValidUtf8 accepts every byte, else converts all of it with
 * FromWindows1250. OpenTextFile, ReadFromFile and UnfinishedUtf8 also serve a reader that works in
 * blocks and keeps its own position.
 */
#include "TextFileReader.h"

#include "InOutError.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A read that a signal cut short is made again; any other failure raises EInOutError.
template <class Read> std::size_t Retried(Read read) {
    for (;;) {
        const ssize_t got = read();
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            RaiseInOutError(errno);
    }
}

// Closes the descriptor on each way out of ReadAll, its exceptions included.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

std::string ReadAll(const std::filesystem::path& path) {
    const std::string fullPath = std::filesystem::absolute(path).string();
    std::uint64_t size = 0;
    const FileDescriptor guard{OpenTextFile(path, size)};
    const int fd = guard.fd;
    if (size > MaxTextFileBytes)
        throw Exception("File " + fullPath + " is too large for the editor (over 256 MB)");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size)); // grown once, not copied as it grows
    char buffer[65536];
    // Read in turn, so a file that cannot seek (a named pipe) is read too.
    while (const std::size_t got = Retried([&] { return ::read(fd, buffer, sizeof buffer); }))
        bytes.append(buffer, got);
    if (bytes.find('\0') != std::string::npos)
        throw Exception("File " + fullPath + " holds NUL bytes: it is not a text file");
    return bytes;
}

} // namespace

std::size_t ReadFromFile(int fd, char* into, std::size_t size, std::uint64_t offset) {
    return Retried([&] { return ::pread(fd, into, size, static_cast<off_t>(offset)); });
}

// Opening a folder read-only can succeed, hence the S_ISDIR test. The size is taken from the open
// descriptor, so it belongs to the very file that will be read, and is set only on success. The
// caller must close the descriptor.
int OpenTextFile(const std::filesystem::path& path, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    const bool opened = fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (!opened) {
        if (fd >= 0)
            ::close(fd);
        throw EFOpenError("Cannot open file " + std::filesystem::absolute(path).string());
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::string FromWindows1250(std::string_view bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception("The Windows-1250 code page is not available on this system");
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, ::iconv_close);
    // One byte of the code page takes at most three in UTF-8, as 0x80, the euro sign, does (E2 82
    // AC).
    std::string out(bytes.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    // Bytes the code page leaves undefined (0x81, 0x83, …) have no letter; they are dropped.
    while (inLeft > 0 &&
           ::iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
        // On EILSEQ iconv stops at the offending byte with its pointers advanced up to it, so
        // stepping over that byte and calling again continues the same output: 41 81 42 gives
        // "AB".
        if (errno != EILSEQ)
            throw Exception("Cannot convert the file from Windows-1250");
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: a script is mostly ASCII.
        std::uint64_t eight = 0;
        // The mask tests the top bit of each of the eight bytes; memcpy allows the load at an
        // unaligned address.
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        unsigned int code = 0;
        // Utf8Sequence returns 0 for ASCII, which is why that is handled first. A sequence cut by
        // the end also gives 0, so a block must shed its unfinished tail before it is tested here.
        const std::size_t length = *p < 0x80 ? 1 : Utf8Sequence(p, end, code);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string ReadTextFile(const std::filesystem::path& path) {
    std::string bytes = ReadAll(path);
    return IsValidUtf8(bytes) ? bytes : FromWindows1250(bytes);
}

// Steps back over continuation bytes to the last lead byte and compares the length it announces
// with the bytes present. An ending of E2 82 gives 2, since E2 announces three; C4 8D is complete
// and gives 0. The sequence itself is not validated, so the bytes held back must still be checked.
std::size_t UnfinishedUtf8(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
