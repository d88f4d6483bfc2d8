/*
 * Moves one running console between two SQLite aliases, by key and by a click on the name shown,
 * and ends with a prompt that is cancelled. Which database took a command is read from the two
 * files, not from the console. The steps build on one another, so their order matters.
 */
#include "ClickLabel.h"
#include "ConsoleFixture.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Eventually.h"
#include "SqliteTables.h"

#include <QPlainTextEdit>
#include <QTest>

#include <sqlite3.h>

namespace {
const QString kPrompt = "Database connection";

} // namespace

// Another alias without a restart: the open result closes, the connection module asks for the
// alias, and the commands go to that database from then on.
TEST_F(Console, ZamenjajBazoTakesAnotherAliasAndTheBarFollows) {
    const std::filesystem::path t = home / "t.sqlite";
    const std::filesystem::path u = home / "u.sqlite";
    // Absolute paths, so that the console and the table listings below open the same two files.
    home.Write(".config/vedrun/aliases.ini",
               "[T]\nDRIVER=SQLITE\nPATH=" + t.string() +
                   "\nCREATE=YES\n[U]\nDRIVER=SQLITE\nPATH=" + u.string() + "\nCREATE=YES\n");
    Type("create table a(x); insert into a values (1); select x from a");
    TModalScript first;
    first.Then(kPrompt, Answer("T"));
    Click(form->BitBtn3, first);
    TDataSetModel* model = form->DBGrid1->Model();
    EXPECT_EVENTUALLY(model->rowCount() == 1);
    EXPECT_EQ(form->LBaza->text(), "T");

    TModalScript byKey;
    byKey.Then(kPrompt, Answer("U"));
    Activate();
    QTest::keyClick(form->MSql, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(byKey.Done()) << byKey.Trouble().toStdString();
    EXPECT_EQ(model->rowCount(), 0) << "the open result closes first";
    EXPECT_EQ(form->LBaza->text(), "U");
    Type("create table b(y)");
    TModalScript start;
    // The alias chosen by the key holds for this command, so no prompt is scripted before the
    // message.
    start.Then("Informacija", Answer(""));
    Click(form->BitBtn2, start);
    // Table b in u.sqlite, with t.sqlite still holding just a, shows that the command followed the
    // new alias.
    EXPECT_EQ(Tables(u), "b ");
    EXPECT_EQ(Tables(t), "a ");

    TModalScript byClick;
    byClick.Then(kPrompt, Answer("T"));
    Click(form->LBaza, byClick);
    EXPECT_EQ(form->LBaza->text(), "T");

    TModalScript cancelled;
    // After Esc the console does not fall back to T, which was current until then.
    cancelled.Then(kPrompt, [](QWidget* prompt) { PressKey(prompt, Qt::Key_Escape); });
    Activate();
    QTest::keyClick(form->MSql, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(cancelled.Done()) << cancelled.Trouble().toStdString();
    EXPECT_FALSE(module->DB.Connected()) << "the module closes the connection before it asks";
    EXPECT_EQ(form->LBaza->text(), "");
}
