/*
 * Checks how alias definitions are parsed from text and how a name is looked up, first in the
 * user's own file and then among what is built in. The parser tests pass text and a file path
 * directly, so no such file has to exist; the lookup tests work in a temporary home folder and
 * write the file there when they need one. Failures arrive as EDatabaseError, and their messages
 * are compared in full.
 */
#include "AliasFile.h"
#include "DatabaseError.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {
// Gives an empty string when the text parses, so a case that should fail but does not shows up as
// a mismatch with its expected message.
std::string ErrorOf(const std::string& text) {
    try {
        TAliasFile::Parse(text, "/etc/aliases.ini");
    } catch (const EDatabaseError& error) {
        return error.Message();
    }
    return "";
}
} // namespace

TEST(TAliasFile, SectionsAreAliasesMatchedIgnoringCaseWithBlanksKept) {
    const TAliasFile file = TAliasFile::Parse("; a comment\n"
                                              "[Shop]\n"
                                              "DRIVER = sqlite\n"
                                              "PATH = /data/shop.sqlite\n"
                                              "\n"
                                              "[ spaced ]\n"
                                              "driver=SQLITE\n"
                                              "path=rel/x.sqlite\n"
                                              "[Home]\n"
                                              "DRIVER=SQLITE\n"
                                              "PATH=~/h.sqlite\n",
                                              "/etc/vedrun/aliases.ini");
    const auto shop = file.Find("SHOP");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->Driver, "SQLITE");
    EXPECT_EQ(shop->Key("path"), "/data/shop.sqlite");
    // Blanks inside the brackets belong to the name: "[ spaced ]" is found with them and not
    // without.
    EXPECT_FALSE(file.Find("spaced"));
    ASSERT_TRUE(file.Find(" SPACED "));
    // A relative PATH starts at the folder of the alias file: rel/x.sqlite in
    // /etc/vedrun/aliases.ini becomes /etc/vedrun/rel/x.sqlite.
    EXPECT_EQ(file.Find(" spaced ")->Key("PATH"), "/etc/vedrun/rel/x.sqlite");
    EXPECT_EQ(file.Find("home")->Key("PATH"), std::string(std::getenv("HOME")) + "/h.sqlite");
}

TEST(TAliasFile, FaultsNameTheFileAndLine) {
    // A missing DRIVER is reported at the line of its section's header, here 1, though the fault
    // shows only when the section ends; a duplicate is reported at the second header. The last
    // text has its length given: 4 + 14 + 3 = 21 bytes.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"DRIVER=SQLITE\n", "Alias file /etc/aliases.ini, line 1: a key must follow a [section]"},
        {"[a]\nDRIVER=SQLITE\ngarbage\n",
         "Alias file /etc/aliases.ini, line 3: expected a [section] or a KEY = value line"},
        {"[a\n", "Alias file /etc/aliases.ini, line 1: a section name must stand between [ and ]"},
        {"[a]\nPATH=x\n[b]\nDRIVER=SQLITE\n",
         "Alias file /etc/aliases.ini, line 1: alias 'a' has no DRIVER key"},
        {"[a]\nDRIVER=SQLITE\n[A]\nDRIVER=SQLITE\n",
         "Alias file /etc/aliases.ini, line 3: alias 'A' is defined twice"},
        {"[a]\n=x\n",
         "Alias file /etc/aliases.ini, line 2: expected a [section] or a KEY = value line"},
        {std::string("[a]\nDRIVER=SQLITE\n\x01\xff\n", 21),
         "Alias file /etc/aliases.ini, line 3: expected a [section] or a KEY = value line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST(FindAlias, FileFirstThenBuiltInKelma) {
    const TTempHome home;
    const TAliasDef kelma = FindAlias("kelma");
    EXPECT_EQ(kelma.Driver, "SQLITE");
    EXPECT_EQ(kelma.Key("PATH"), (home / ".local/share/vedrun/KELMA.sqlite").string());
    // Looking an alias up makes nothing: the folder comes with the first connect.
    EXPECT_FALSE(std::filesystem::exists(home / ".local/share/vedrun"));

    // The file is written after the first lookup and still counts in the next one, so a lookup
    // must not hold on to an earlier answer. Its KELMA then replaces the built-in one.
    home.Write(".config/vedrun/aliases.ini", "[KELMA]\nDRIVER=SQLITE\nPATH=mine.sqlite\n");
    EXPECT_EQ(FindAlias("KELMA").Key("PATH"), (home / ".config/vedrun/mine.sqlite").string());
}

TEST(FindAlias, UnknownAliasIsNamedAndNeverBecomesAPath) {
    const TTempHome home;
    // 200 dots, 17 characters of path and 38 slashes make a name of 255 characters, which the
    // message must quote whole.
    const std::string name = std::string(200, '.') + "/../../etc/passwd" + std::string(38, '/');
    try {
        FindAlias(name);
        FAIL() << "unknown alias accepted";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Alias '" + name + "' is not defined in " +
                                       (home / ".config/vedrun/aliases.ini").string());
    }
    // A leading blank makes this another name than KELMA, as names are not trimmed.
    EXPECT_THROW(FindAlias(" KELMA"), EDatabaseError);
    EXPECT_THROW(FindAlias(""), EDatabaseError);
}
