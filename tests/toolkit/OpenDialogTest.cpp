#include "OpenDialog.h"
#include "TempHome.h"

#include <gtest/gtest.h>

TEST(WithDefaultExt, ANameWithoutExtensionFindsItsFileThenStaysAsTyped) {
    TTempHome home;
    for (const char* file :
         {"exact.SQL", "skript.sql", "Mixed.Sql", "plain", "both.SQL", "both.sql", "dotted.txt"})
        home.Write(std::string("d/") + file, "select 1");
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"exact", "exact.SQL"},       // the name with the default extension
        {"skript", "skript.sql"},     // that name without regard to case
        {"mixed", "Mixed.Sql"},       // the typed part too
        {"both", "both.SQL"},         // the exact name first
        {"plain", "plain"},           // no such file with the extension: the name as typed
        {"missing", "missing"},       // nothing at all: the name as typed, for the error to name
        {"dotted.txt", "dotted.txt"}, // a name with an extension stays
        {"dotted.", "dotted."},
    };
    const QString folder = QString::fromStdString((home / "d").string());
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExt(folder + '/' + c.typed, "SQL"), folder + '/' + c.chosen)
            << c.typed;
}
