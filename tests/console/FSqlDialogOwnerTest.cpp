/*
 * Checks that the windows the console opens belong to it, both as Qt children and for the window
 * system. A wrapper around the scripted answers looks at a window's owner before answering it and
 * collects the titles of those that fail. One test drives four commands through prompts, messages,
 * the running window and a file dialog, and looks at the collected titles at the end. The commands
 * depend on the connection state the earlier ones leave.
 */
#include "Application.h"
#include "Button.h"
#include "Data.h"
#include "ModalScript.h"
#include "TempHome.h"
#include "TestTime.h"
#include "uSql.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {
using TAnswer = std::function<void(QWidget*)>;

// The console as start-up makes it: the application's main window. Never closed here, since
// closing the main window ends the application's loops for good.
class MainConsole : public testing::Test {
protected:
    MainConsole() {
        home.Write(".config/vedrun/aliases.ini",
                   "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n"
                   "[PG]\nDRIVER=POSTGRES\nCONNECT=host=127.0.0.1 port=1\n");
        form = Application->CreateForm<TFSql>();
        Application->CreateModule<TD>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, BoundMs(5000)));
    }
    // The destructor body runs before the members are destroyed, so the form and the module are
    // let go while the home directory still exists.
    ~MainConsole() override { Application->FreeOwned(); }

    // Answers a window once it has noted whether the console owns it.
    TAnswer Owned(TAnswer answer) {
        // The answer is captured by value because it runs later, when the window opens. A stray is
        // noted rather than asserted on the spot, and before the answer, which may close the
        // window. The window must already be shown, since windowHandle() is null until the native
        // window exists.
        return [this, answer](QWidget* window) {
            const QWindow* transient = window->windowHandle()->transientParent();
            if (window->parentWidget() != form || transient != form->windowHandle())
                strays << window->windowTitle();
            answer(window);
        };
    }
    // Selecting the whole text first makes the typed SQL replace what the previous run left.
    void Run(QWidget* button, const QString& sql, TModalScript& script) {
        form->MSql->setFocus();
        form->MSql->selectAll();
        KeyClicks(form->MSql, sql);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    }

    TTempHome home;
    TFSql* form = nullptr;
    QStringList strays;
};

const TAnswer kEnter = [](QWidget* window) { PressKey(window, Qt::Key_Return); };
const TAnswer kEsc = [](QWidget* window) { PressKey(window, Qt::Key_Escape); };
TAnswer Typed(const QString& text) {
    return [text](QWidget* window) {
        TypeText(window, text);
        PressKey(window, Qt::Key_Return);
    };
}
} // namespace

TEST_F(MainConsole, EveryDialogBelongsToTheConsole) {
    // Esc at the login leaves no connection, which is why the next run is asked for the alias
    // again.
    TModalScript login;
    login.Then("Database connection", Owned(Typed("PG")))
        .Then("Database Login", Owned(kEsc))
        .Then("VEDRUN", Owned(kEnter));
    Run(form->BitBtn2, "create table k(x)", login);

    TModalScript info;
    info.Then("Database connection", Owned(Typed("T"))).Then("Informacija", Owned(kEnter));
    Run(form->BitBtn2, "create table k(x)", info);

    TModalScript running;
    // The recursion has no end condition, so the running window is sure to come. The connection
    // made with T is still open, hence no prompt.
    running.Then("Izvajanje", Owned(kEsc)).Then("VEDRUN", Owned(kEnter));
    Run(form->BitBtn3,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c",
        running);

    TModalScript file;
    file.Then("Odpri sql stavke", Owned(kEsc));
    Run(form->Button1, "", file);

    EXPECT_TRUE(strays.isEmpty()) << strays.join(", ").toStdString();
}
