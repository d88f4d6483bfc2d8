#include "TextFileBlocks.h"
#include "Exception.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
constexpr std::size_t kBlock = TTextFileBlocks::BlockBytes;

// The file's text as a run reads it, or the refusal's message.
std::string ReadThrough(const TTempHome& home, const std::string& bytes) {
    home.Write("f.sql", bytes);
    TTextFileBlocks file(home / "f.sql");
    try {
        file.Examine();
    } catch (const Exception& error) {
        return "refused: " + error.Message();
    }
    std::string text;
    while (file.Read(text)) {
    }
    return text;
}

// ASCII lines up to `size` bytes, each of them ended by LF.
std::string Filler(std::size_t size) {
    std::string filler;
    while (filler.size() + 10 <= size)
        filler += "-- filler\n";
    return filler + std::string(size - filler.size() - 1, '-') + "\n";
}
} // namespace

// What Examine tells of a file is told from the whole of it, wherever a block of the reading ends:
// inside a letter, inside the line that declares the encoding, or before the byte that decides.
TEST(TextFileBlocks, AFileIsReadAsItsWholeTellsAcrossTheEndsOfBlocks) {
    const TTempHome home;
    const std::string head = Filler(kBlock - 10);
    const std::string latin2 = "SET client_encoding = 'LATIN2';\nSELECT '\xa9kofja';\r\n";
    const std::string split = head + "select 1;" + "\xc4\x8d" + "\n";
    ASSERT_EQ(split.substr(kBlock - 1, 2), "\xc4\x8d") << "the letter spans two blocks";
    const struct {
        const char* what;
        std::string bytes;
        std::string read; // the text, or "refused: " and the start of the message
    } files[] = {
        {"a declaration across a block's end", head + latin2, head + latin2},
        {"a letter across a block's end", split, split},
        {"Windows-1250 after a block of ASCII", head + "SELECT '\x8akofja \xe8';\r\n",
         head + "SELECT 'Škofja č';\r\n"},
        {"a byte that is not UTF-8 after a letter across a block's end", split + "x\xe8",
         "refused: File " + (home / "f.sql").string() +
             " holds UTF-8 letters and bytes that are not UTF-8, so its encoding cannot be told "
             "(the first byte that is not UTF-8 is on line " +
             std::to_string(std::count(split.begin(), split.end(), '\n') + 1) + ", column 2)"},
        {"a byte without a letter in Windows-1250", "SELECT '\x81';",
         "refused: File " + (home / "f.sql").string() +
             " is neither UTF-8 nor Windows-1250 text (the first byte that is not UTF-8 is on "
             "line 1, column 9)"},
        {"UTF-16, its byte order mark left out",
         std::string("\xff\xfe"
                     "S\0E\0L\0\x0d\x01\n\0",
                     12),
         "SEL\xc4\x8d\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        const std::string read = ReadThrough(home, file.bytes);
        if (file.read.starts_with("refused: "))
            EXPECT_EQ(read.substr(0, file.read.size()), file.read);
        else
            EXPECT_EQ(read, file.read);
    }
}
