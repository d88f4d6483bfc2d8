/*
 * Tests error messages, the mapping of drive C: to the home directory, and the reading of text
 * files. The file tests work in a temporary home and cover encodings, pipes, and inputs that must
 * be refused.
 */
#include "DrivePath.h"
#include "InOutError.h"
#include "TempHome.h"
#include "TextFileReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

TEST(InOutError, MessageNamesTheFailure) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {EACCES, "File access denied"}, {EPERM, "File access denied"},
        {EROFS, "File access denied"},  {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},          {ENOENT, "File not found"},
        {EIO, "I/O error 5"},
    };
    // EIO stands for the codes without a text of their own, which are reported by number.
    for (const auto& c : cases) {
        const EInOutError error(c.code);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.ErrorCode(), c.code);
    }
}

TEST(DrivePath, DriveCIsTheHomeDirectory) {
    const TTempHome home;
    EXPECT_EQ(NativePath("C:\\Temp\\Modify.Sql"), home / "Temp/Modify.Sql");
    EXPECT_EQ(NativePath("c:\\"), home.Path());
    EXPECT_THROW(NativePath("D:\\x"), Exception);
}

TEST(DrivePath, ForceDirectoriesMakesThePrivateChain) {
    const TTempHome home;
    ASSERT_TRUE(ForceDirectories("C:\\Temp\\a\\b\\"));
    struct stat info {};
    ASSERT_EQ(::stat((home / "Temp/a").c_str(), &info), 0);
    // The mask drops the file type bits. The folder checked is an intermediate one, so the mode
    // has to hold along the chain and not just for the last folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A chain that already exists counts as success, with or without the final backslash.
    EXPECT_TRUE(ForceDirectories("C:\\Temp\\a\\b"));

    home.Write("File", "x");
    EXPECT_FALSE(ForceDirectories("C:\\File\\sub\\"));
}

TEST(ReadTextFile, KeepsUtf8AndReadsWindows1250) {
    const TTempHome home;
    home.Write("utf8.sql", "select 'čšž' -- \x1a\r\n");
    EXPECT_EQ(ReadTextFile(home / "utf8.sql"), "select 'čšž' -- \x1a\r\n");
    // The first five bytes happen to be well-formed UTF-8 (e8 9a 9e, then c8 8a); the lone 8e at
    // the end of the word is what rules it out. Judging by the first bytes would misread this
    // text.
    home.Write("cp1250.sql", "select '\xe8\x9a\x9e\xc8\x8a\x8e'");
    EXPECT_EQ(ReadTextFile(home / "cp1250.sql"), "select 'čšžČŠŽ'");
}

// "Odpri..." on a named pipe reads what its writer writes, as a file that cannot seek.
TEST(ReadTextFile, ANamedPipeIsReadToItsEnd) {
    const TTempHome home;
    const std::filesystem::path pipe = home / "pipe.sql";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The text is longer than a Linux pipe holds by default, so it arrives in several reads.
    const std::string text = "select 'čšž';\n" + std::string(200000, 'x') + "\n";
    // Opening a named pipe blocks until its other end is opened too, so the writer needs its own
    // thread.
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << text; });
    const std::string read = ReadTextFile(pipe);
    writer.join();
    EXPECT_EQ(read, text);
}

// Faults anywhere in a long ASCII run are found, whatever their place within eight bytes.
TEST(IsValidUtf8, FindsAFaultAtAnyPlaceInALongText) {
    // 21 letters make two blocks of eight and a rest of five, so the fault falls at each offset in
    // a block and in the rest.
    const std::string ascii(21, 'a');
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        const auto with = [&](const std::string& bytes) {
            return ascii.substr(0, at) + bytes + ascii.substr(at);
        };
        EXPECT_TRUE(IsValidUtf8(with("\xc4\x8d"))) << at;              // č
        EXPECT_TRUE(IsValidUtf8(with("\xf0\x9f\x98\x80"))) << at;      // U+1F600
        EXPECT_FALSE(IsValidUtf8(with("\xe8"))) << at;                 // č in Windows-1250
        EXPECT_FALSE(IsValidUtf8(with("\xc0\xaf"))) << at;             // an overlong '/'
        EXPECT_FALSE(IsValidUtf8(ascii.substr(0, at) + "\xc4")) << at; // cut at the end
    }
}

TEST(ReadTextFile, RefusesWhatIsNoText) {
    const TTempHome home;
    // Caught by hand because the message is checked as well as the type.
    try {
        ReadTextFile(home / "missing.sql");
        FAIL() << "no error for a missing file";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + (home / "missing.sql").string());
    }
    EXPECT_THROW(ReadTextFile(home.Path()), EFOpenError);
    // The explicit length keeps the zero byte and what follows it; a plain literal would stop at
    // "ab".
    home.Write("binary.sql", std::string("ab\0cd", 5));
    EXPECT_THROW(ReadTextFile(home / "binary.sql"), Exception);
}
