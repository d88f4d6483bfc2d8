/*
 * Drives the alias prompt through scripted keystrokes and checks the state of the connection
 * afterwards. The fixture's constructor writes two SQLite aliases, T and one with spaces around
 * its name, before a prompt is opened. Connect and Cancel queue their answer first and then make
 * the call that opens the prompt, so the answer runs inside that call. What Connect reads from the
 * prompt stays in two fields for the test to compare.
 */
#include "Data.h"
#include "DatabaseError.h"
#include "ModalScript.h"
#include "TempHome.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
class ConnectToAlias : public testing::Test {
protected:
    ConnectToAlias() {
        home.Write(".config/vedrun/aliases.ini",
                   "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n"
                   "[ spaced ]\nDRIVER=SQLITE\nPATH=s.sqlite\nCREATE=YES\n");
    }

    // Answers the prompt with the text; records what the prompt showed.
    bool Connect(const QString& alias) {
        TModalScript script;
        script.Then("Database connection", [&](QWidget* prompt) {
            // Both texts are read before typing, which would change the starting text the test
            // wants to see.
            shownText = prompt->findChild<QLineEdit*>()->text();
            shownPrompt = prompt->findChild<QLabel*>()->text();
            TypeText(prompt, alias);
            PressKey(prompt, Qt::Key_Return);
        });
        // Called on the normal and on the throwing path, so a prompt that never came is reported
        // even when the connection fails; the rethrow still reaches EXPECT_THROW.
        const auto done = [&] { EXPECT_TRUE(script.Done()) << script.Trouble().toStdString(); };
        try {
            const bool connected = module.ConnectToAlias();
            done();
            return connected;
        } catch (...) {
            done();
            throw;
        }
    }

    bool Cancel() {
        TModalScript script;
        script.Then("Database connection",
                    [](QWidget* prompt) { PressKey(prompt, Qt::Key_Escape); });
        const bool connected = module.ConnectToAlias();
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        return connected;
    }

    TTempHome home;
    TD module;
    QString shownText;
    QString shownPrompt;
};
} // namespace

TEST_F(ConnectToAlias, ModuleHoldsTheDesignedConnection) {
    EXPECT_EQ(module.DB.AliasName(), "KELMA");
    EXPECT_EQ(module.DB.DatabaseName(), "DBVEDRUN");
    EXPECT_EQ(module.DB.Params.Count(), 1);
    EXPECT_EQ(module.DB.Params.Text(), "USER NAME=drovik");
    EXPECT_EQ(module.DB.SessionName, "Default");
    EXPECT_TRUE(module.DB.LoginPrompt && module.DB.KeepConnection);
    EXPECT_FALSE(module.DB.Exclusive || module.DB.ReadOnly || module.DB.Connected());
}

TEST_F(ConnectToAlias, ConfirmedAliasIsTakenAsTypedAndOpened) {
    // Case is ignored but spaces count: "t" opens alias T, while "spaced" fails because the
    // section is named " spaced ".
    const struct {
        QString typed;
        bool connects;
    } cases[] = {{"T", true},       {"t", true},        {" spaced ", true},
                 {"spaced", false}, {"nowhere", false}, {"", false}};
    for (const auto& c : cases) {
        // Stays false when Connect throws, so the comparison below serves both kinds of case.
        bool connected = false;
        if (c.connects)
            connected = Connect(c.typed);
        else
            EXPECT_THROW(Connect(c.typed), EDatabaseError) << c.typed.toStdString();
        EXPECT_EQ(connected, c.connects) << c.typed.toStdString();
        EXPECT_EQ(module.DB.Connected(), c.connects);
        // A failed name is kept too, yet the next prompt must start empty.
        EXPECT_EQ(module.DB.AliasName(), c.typed.toStdString());
        EXPECT_EQ(shownText, "") << "the prompt starts empty";
        EXPECT_EQ(shownPrompt, "Aliasname");
    }
}

TEST_F(ConnectToAlias, CancelClosesTheConnectionAndKeepsTheAlias) {
    ASSERT_TRUE(Connect("T"));
    EXPECT_FALSE(Cancel());
    EXPECT_FALSE(module.DB.Connected());
    EXPECT_EQ(module.DB.AliasName(), "T");
}
