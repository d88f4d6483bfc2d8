#include "TextFileReader.h"

#include "InOutError.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr off_t kMaxTextBytes = off_t{256} * 1024 * 1024;

struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

std::string ReadAll(const std::filesystem::path& path) {
    const std::string fullPath = std::filesystem::absolute(path).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError("Cannot open file " + fullPath);
    const FileDescriptor guard{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        RaiseInOutError(errno);
    if (S_ISDIR(info.st_mode))
        throw EFOpenError("Cannot open file " + fullPath);
    if (info.st_size > kMaxTextBytes)
        throw Exception("File " + fullPath + " is too large for the editor (over 256 MB)");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size)); // grown once, not copied as it grows
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseInOutError(errno);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (bytes.find('\0') != std::string::npos)
        throw Exception("File " + fullPath + " holds NUL bytes: it is not a text file");
    return bytes;
}

std::string FromWindows1250(const std::string& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception("The Windows-1250 code page is not available on this system");
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, ::iconv_close);
    std::string out(bytes.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    // Bytes the code page leaves undefined (0x81, 0x83, …) have no letter; they are dropped.
    while (inLeft > 0 &&
           ::iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ)
            throw Exception("Cannot convert the file from Windows-1250");
        ++in;
        --inLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace

bool IsValidUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: a script is mostly ASCII.
        std::uint64_t eight = 0;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ULL) == 0)) {
            p += 8;
            continue;
        }
        const unsigned char c = *p++;
        int extra = 0;
        unsigned int code = 0;
        if (c < 0x80)
            continue;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += extra;
        const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

std::string ReadTextFile(const std::filesystem::path& path) {
    std::string bytes = ReadAll(path);
    return IsValidUtf8(bytes) ? bytes : FromWindows1250(bytes);
}
