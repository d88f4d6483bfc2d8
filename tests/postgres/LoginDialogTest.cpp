/*
 * Drives the modal login dialog with scripted keys and clicks, and checks what it shows and what
 * becomes of the answer. Opening the database, or calling the login hook, does not return until
 * the dialog closes, so each test queues its steps in a script first and they run while the dialog
 * is up. The steps copy what they see into locals of the test, which are compared once the call is
 * back and the script reports that it is done.
 */
#include "Database.h"
#include "EventHandler.h"
#include "LoginHook.h"
#include "ModalScript.h"
#include "PgTestCluster.h"
#include "Query.h"
#include "TempHome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {
// The program's connection: DBVEDRUN on the alias PGTEST, offering the user name drovik.
class LoginDialog : public testing::Test {
protected:
    LoginDialog() {
        WritePgAlias(home);
        db.SetAliasName("PGTEST");
        db.SetDatabaseName("DBVEDRUN");
        db.Params.Add("USER NAME=drovik");
    }

    // Members go in reverse order, so the connection is destroyed before the home that holds its
    // alias file.
    TTempHome home;
    TDatabase db;
};

// Gives an empty name when nothing has the focus, so a comparison fails instead of dereferencing
// null.
QString FocusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
} // namespace

TEST_F(LoginDialog, ShowsTheDatabaseOffersTheUserNameAndConnectsWithTheTypedPassword) {
    QString database, userName, focus;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    TModalScript script;
    script.Then("Database Login", [&](QWidget* dialog) {
        database = dialog->findChild<QLabel*>("DatabaseName")->text();
        userName = dialog->findChild<QLineEdit*>("UserName")->text();
        echo = dialog->findChild<QLineEdit*>("Password")->echoMode();
        // Read before typing: the password goes to whichever field has the focus, with no Tab
        // pressed first.
        focus = FocusName();
        TypeText(dialog, QString::fromStdString(DrovikPassword()));
        PressKey(dialog, Qt::Key_Return);
    });
    db.Open();
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(database, "DBVEDRUN");
    EXPECT_EQ(userName, "drovik");
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(focus, "Password");
    EXPECT_TRUE(db.Connected());

    TQuery query;
    query.SetDatabaseName("DBVEDRUN");
    query.SQL.Add("SELECT current_user");
    query.Open();
    EXPECT_EQ(query.Rows().Cell(0, 0).Bytes, "drovik");
}

TEST_F(LoginDialog, CancelFailsTheOpeningAndTheErrorBoxAddsNoPeriod) {
    const struct {
        std::string how;
        std::function<void(QWidget*)> answer;
    } cases[] = {
        {"Cancel", [](QWidget* dialog) { ClickButton(dialog, "Cancel"); }},
        {"Esc", [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); }},
    };
    // Both cases share one db; the first must leave it closed, or the second opening would show no
    // dialog.
    for (const auto& c : cases) {
        QString shown;
        TModalScript script;
        script.Then("Database Login", c.answer).Then("VEDRUN", [&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            PressKey(box, Qt::Key_Return);
        });
        RunHandler([&] { db.Open(); });
        EXPECT_TRUE(script.Done()) << c.how << ": " << script.Trouble().toStdString();
        // Compared whole, so a period added at the end would fail it.
        EXPECT_EQ(shown, "Cannot connect to database 'DBVEDRUN'") << c.how;
        EXPECT_FALSE(db.Connected()) << c.how;
    }
}

TEST_F(LoginDialog, WithNoUserNameOfferedTheUserNameIsTypedFirst) {
    QString focus;
    TModalScript script;
    script.Then("Database Login", [&](QWidget* dialog) {
        focus = FocusName();
        TypeText(dialog, "jože");
        PressKey(dialog, Qt::Key_Tab);
        TypeText(dialog, "geslo č");
        PressKey(dialog, Qt::Key_Return);
    });
    // The hook is called directly, without a connection. Both strings go in empty and come back as
    // UTF-8, which the letters ž and č check.
    std::string userName, password;
    EXPECT_TRUE(LoginHook()("DBVEDRUN", userName, password));
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(focus, "UserName");
    EXPECT_EQ(userName, "jože");
    EXPECT_EQ(password, "geslo č");
}
