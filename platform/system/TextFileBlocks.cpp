/*
 * Reads a script in blocks of up to 4 MiB, after a first pass that settles how its bytes become
 * text. Examine feeds the blocks to a TTextCensus, sets form_ from the findings or refuses the
 * file, and rewinds; Read then hands out the text in that form. Both take their bytes from
 * ReadBlock, as PlaceOf does, so they share the position done_, and a pass made in between has to
 * end with Rewind. Examine belongs before Read, because form_ starts as Bytes.
 */
#include "TextFileBlocks.h"

#include "DeclaredEncoding.h"
#include "InOutError.h"
#include "TextCensus.h"
#include "TextFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <unistd.h>

namespace {
// A block of one byte matches neither mark, and a UTF-8 mark gives nullopt, so such files go on to
// the census.
std::optional<TTextFileBlocks::TForm> ByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return TTextFileBlocks::TForm::Utf16Le;
    if (bytes.starts_with("\xFE\xFF"))
        return TTextFileBlocks::TForm::Utf16Be;
    return std::nullopt;
}

std::string PlaceText(TTextPlace place) {
    return "line " + std::to_string(place.Line) + ", column " + std::to_string(place.Column);
}

const char* const kSaveAs = "Save it as UTF-8, or declare its encoding at its start "
                            "(SET client_encoding, SET NAMES)";
} // namespace

TTextFileBlocks::TTextFileBlocks(const std::filesystem::path& path)
    : path_(std::filesystem::absolute(path)), fd_(OpenTextFile(path, size_)) {}

// The duplicated descriptor shares its file offset with the original, which disturbs neither
// reader because ReadFromFile passes pread an explicit offset. Each object closes its own
// descriptor.
TTextFileBlocks::TTextFileBlocks(const TTextFileBlocks& file)
    : path_(file.path_), size_(file.size_), fd_(::fcntl(file.fd_, F_DUPFD_CLOEXEC, 0)),
      form_(file.form_) {
    if (fd_ < 0)
        RaiseInOutError(errno, "Cannot read file " + path_.string());
}

TTextFileBlocks::~TTextFileBlocks() {
    ::close(fd_);
}

void TTextFileBlocks::Examine() {
    TTextCensus census;
    std::string block;
    std::size_t kept = 0; // the bytes of a sequence the block before left unfinished
    for (;;) {
        block.resize(kept + BlockBytes);
        const std::size_t got = ReadBlock(block.data() + kept);
        if (got == 0)
            break;
        const std::string_view fresh(block.data() + kept, got);
        // done_ equals got only after the first block, so the same two bytes further on are not
        // taken for a mark. The test precedes the search for NUL because ordinary UTF-16 holds
        // zero bytes: "A" is 41 00 in little-endian order.
        if (done_ == got && ByteOrderMark(fresh)) {
            form_ = *ByteOrderMark(fresh);
            ExamineUtf16();
            return;
        }
        if (std::memchr(fresh.data(), '\0', got))
            throw ETextRefused("File " + path_.string() + " holds NUL bytes: it is not a text file",
                               ETextRefused::TWhy::NulBytes);
        // Only the fresh bytes go to the lines: the kept ones were already handed over with the
        // block before and would count twice.
        census.TakeLines(fresh);
        const std::string_view bytes(block.data(), kept + got);
        // A sequence cut by the block's end waits at the front of the buffer for its remaining
        // bytes. If the first 4194304 bytes end in C4, kept is 1; should the next read give 10
        // bytes, done_ is 4194314, bytes has 11, and their offset is 4194303, where C4 lies.
        kept = UnfinishedUtf8(bytes);
        census.TakeLetters(bytes.substr(0, bytes.size() - kept), done_ - bytes.size());
        std::memmove(block.data(), bytes.data() + bytes.size() - kept, kept);
    }
    // What is still kept here is a sequence that the file's end cuts short; the census has to see
    // it too.
    census.TakeLetters(std::string_view(block.data(), kept), done_ - kept);
    census.End();
    for (const std::string& encoding : census.Declared())
        if (HidesAscii(encoding))
            throw ETextRefused("File " + path_.string() + " declares the client encoding " +
                                   encoding +
                                   ", whose letters may hold the byte of a quote or a backslash: "
                                   "VEDRUN cannot cut it into statements, so none of it was run. "
                                   "Run it with psql -f, or save it as UTF-8",
                               ETextRefused::TWhy::HidingEncoding, encoding);
    firstNonUtf8_ = census.FirstNonUtf8();
    // The order decides. A declaration wins even over bytes that are not UTF-8, and past this case
    // FirstNonUtf8 surely holds a value to dereference. Mixed text is refused before Windows-1250
    // is considered, since UTF-8 letters can pass for that code page: C4 8D, the letter č, reads
    // there as ÄŤ.
    if (!census.Declared().empty() || !census.FirstNonUtf8())
        form_ = TForm::Bytes;
    else if (census.LatinUtf8())
        RefuseText("holds UTF-8 letters and bytes that are not UTF-8, so its encoding cannot be "
                   "told",
                   ETextRefused::TWhy::MixedUtf8, *census.FirstNonUtf8());
    else if (!census.Windows1250())
        RefuseText("is neither UTF-8 nor Windows-1250 text", ETextRefused::TWhy::NotText,
                   *census.FirstNonUtf8());
    else
        form_ = TForm::Windows1250;
    Rewind();
}

// Read through as it will run, so that a fault of its text refuses it before any of it runs.
void TTextFileBlocks::ExamineUtf16() {
    // Read decodes by form_, which must be set by now, and raises on faulty text; clearing the
    // text each round keeps no more than a block in memory.
    Rewind();
    for (std::string text; Read(text); text.clear()) {
    }
    Rewind();
}

void TTextFileBlocks::RefuseText(const std::string& why, ETextRefused::TWhy kind,
                                 std::uint64_t offset) {
    const TTextPlace place = PlaceOf(offset);
    throw ETextRefused("File " + path_.string() + " " + why +
                           " (the first byte that is not UTF-8 is on " + PlaceText(place) +
                           "); none of it was run. " + kSaveAs,
                       kind, {}, place);
}

TTextPlace TTextFileBlocks::PlaceOf(std::uint64_t offset) {
    Rewind();
    int line = 1;
    std::uint64_t column = 1;
    std::string block(BlockBytes, '\0');
    while (done_ < offset) {
        const std::uint64_t from = done_;
        const std::size_t got = ReadBlock(block.data());
        if (got == 0)
            break;
        std::string_view bytes(
            block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(got, offset - from)));
        for (std::size_t lineFeed; (lineFeed = bytes.find('\n')) != std::string_view::npos;) {
            ++line;
            column = 1;
            bytes.remove_prefix(lineFeed + 1);
        }
        column += static_cast<std::uint64_t>(
            std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    }
    Rewind();
    return {line, column};
}

// Only text passed on as it stands can still hold such a byte; converted text reaches the engine
// as UTF-8.
std::optional<std::string> TTextFileBlocks::FirstNonUtf8() {
    if (form_ != TForm::Bytes || !firstNonUtf8_)
        return std::nullopt;
    return PlaceText(PlaceOf(*firstNonUtf8_));
}

// Clearing unfinished_ matters after a pass given up midway: its leftover bytes would otherwise be
// decoded in front of the file's start.
void TTextFileBlocks::Rewind() {
    done_ = 0;
    unfinished_.clear();
}

// No further than the size the file had when opened: a file that grows as it is read (the log,
// run onto itself) is read as it was.
std::size_t TTextFileBlocks::ReadBlock(char* into) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(BlockBytes, size_ - done_));
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the block is full or
    // the file ends, even short of size_. done_ moves before OnBlock runs, so a callback that
    // raises leaves the block counted as read.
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
    if (form_ == TForm::Bytes) {
        const std::size_t had = text.size();
        text.resize(had + BlockBytes);
        text.resize(had + ReadBlock(text.data() + had));
        return text.size() > had;
    }
    buffer_.resize(BlockBytes);
    // Taken before ReadBlock moves done_, since only the file's first block carries the mark to
    // strip.
    const bool first = done_ == 0;
    const std::size_t got = ReadBlock(buffer_.data());
    std::string_view bytes(buffer_.data(), got);
    if (form_ == TForm::Windows1250) {
        text += FromWindows1250(bytes);
        return got > 0;
    }
    if (first)
        bytes.remove_prefix(std::min<std::size_t>(2, bytes.size())); // the byte order mark
    if (got == 0 && !unfinished_.empty())
        throw ETextRefused("File " + path_.string() + " ends inside a UTF-16 letter",
                           ETextRefused::TWhy::NotUtf16);
    AppendUtf16(bytes, text);
    return got > 0;
}

// A letter that the block cuts is finished by the next one.
void TTextFileBlocks::AppendUtf16(std::string_view bytes, std::string& text) {
    unfinished_.append(bytes);
    iconv_t cd = ::iconv_open("UTF-8", form_ == TForm::Utf16Le ? "UTF-16LE" : "UTF-16BE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception("UTF-16 cannot be read on this system");
    const std::unique_ptr<void, int (*)(iconv_t)> guard(cd, ::iconv_close);
    const std::size_t had = text.size();
    // A two-byte unit becomes at most three bytes of UTF-8, and a four-byte surrogate pair becomes
    // four, so half as much again is enough: 4 bytes in reserve 10.
    text.resize(had + unfinished_.size() * 3 / 2 + 4);
    char* in = unfinished_.data();
    std::size_t inLeft = unfinished_.size();
    char* out = text.data() + had;
    std::size_t outLeft = text.size() - had;
    // EINVAL means the input ends inside a letter, which is no fault yet: the bytes not consumed
    // stay in unfinished_. A block ending in the first half of a surrogate pair leaves 2 bytes for
    // the next call, and Read raises if the file ends there.
    if (::iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
        errno != EINVAL)
        throw ETextRefused("File " + path_.string() + " is not UTF-16 text, as its start says",
                           ETextRefused::TWhy::NotUtf16);
    text.resize(text.size() - outLeft);
    unfinished_.erase(0, unfinished_.size() - inLeft);
    if (text.find('\0', had) != std::string::npos)
        throw ETextRefused("File " + path_.string() +
                               " holds NUL characters: it is not a text file",
                           ETextRefused::TWhy::NulBytes);
}
