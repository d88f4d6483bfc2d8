/*
 * Checks two functions against tables of examples: DeclaredEncoding, which takes one line of text
 * and gives the encoding it sets or nothing, and HidesAscii, which answers for an encoding's name.
 */
#include "DeclaredEncoding.h"

#include <gtest/gtest.h>

// The lines that psql and the mariadb client take as setting the client encoding, as the dumps
// write them, and lines that only look like them.
TEST(DeclaredEncoding, ReadsTheLinesThatSetTheClientEncoding) {
    // The expected names are in lower case however the line writes them. The near misses differ by
    // little: a letter too many in client_encodings, no space in SETNAMES, SET NAMES inside a
    // string.
    const struct {
        const char* line;
        std::optional<std::string> encoding;
    } lines[] = {
        {"SET client_encoding = 'LATIN2';", "latin2"},
        {"set CLIENT_ENCODING to \"WIN1250\";", "win1250"},
        {"  SET client_encoding='UTF8';", "utf8"},
        {"\\encoding SJIS", "sjis"},
        {"/*!40101 SET NAMES utf8mb4 */;", "utf8mb4"},
        {"/*M!100100 SET NAMES latin1 */;", "latin1"},
        {"SET NAMES 'big5';", "big5"},
        {"/*!40101 SET character_set_client = utf8 */;", "utf8"},
        {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;", std::nullopt},
        {"SET client_encodings = 'LATIN2';", std::nullopt},
        {"SET search_path = '';", std::nullopt},
        {"INSERT INTO t VALUES ('SET NAMES x');", std::nullopt},
        {"SETNAMES x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& example : lines)
        EXPECT_EQ(DeclaredEncoding(example.line), example.encoding) << example.line;
}

// In Shift JIS the second byte of a letter can be 0x5C, the backslash; in UTF-8 and EUC-JP such
// bytes are all 0x80 or above.
TEST(DeclaredEncoding, TheEncodingsWhoseLettersMayHoldAsciiBytes) {
    for (const char* hiding : {"sjis", "shift_jis_2004", "big5", "gbk", "gb18030", "uhc", "cp932"})
        EXPECT_TRUE(HidesAscii(hiding)) << hiding;
    for (const char* plain : {"utf8", "utf8mb4", "latin1", "latin2", "win1250", "euc_jp", "koi8r"})
        EXPECT_FALSE(HidesAscii(plain)) << plain;
}
