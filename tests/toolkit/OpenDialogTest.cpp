#include "OpenDialog.h"
#include "ModalScript.h"
#include "SaveCsvDialog.h"
#include "TempHome.h"

#include <QFileDialog>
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

// The save dialog opens where the open dialog last confirmed a file, in the same run.
TEST(FileDialogs, OpenInTheFolderLastUsedByEither) {
    TTempHome home;
    home.Write("sub/skript.sql", "select 1");
    TOpenDialog open(nullptr);
    open.Title = "Odpri";
    TModalScript choose;
    choose.Then("Odpri", [&](QWidget* dialog) {
        TypeText(dialog, QString::fromStdString((home / "sub/skript.sql").string()));
        PressKey(dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(open.Execute());
    EXPECT_TRUE(choose.Done()) << choose.Trouble().toStdString();

    QString folder;
    TModalScript save;
    save.Then("Shrani kot CSV", [&](QWidget* dialog) {
        folder = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
        PressKey(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(AskCsvFileName(nullptr).isEmpty());
    EXPECT_TRUE(save.Done()) << save.Trouble().toStdString();
    EXPECT_EQ(folder, QString::fromStdString((home / "sub").string()));
}
