#include "ClickLabel.h"
#include "ConsoleFixture.h"
#include "Eventually.h"
#include "SqliteTables.h"

#include <QTest>

#include <sqlite3.h>

namespace {
// The rows of table a as SQLite itself reads them from the file, or the error it gives.
std::string RowsInFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string rows;
    char* error = nullptr;
    sqlite3_exec(
        db, "select count(*) from a",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0];
            return 0;
        },
        &rows, &error);
    if (error)
        rows = error;
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

class ConsoleTransaction : public Console {
protected:
    ConsoleTransaction() {
        home.Write(".config/vedrun/aliases.ini",
                   "[T]\nDRIVER=SQLITE\nPATH=" + file.string() + "\nCREATE=YES\n");
    }

    // Connects to T, makes table a and leaves a transaction open that inserted one row into it.
    void OpenTransaction() {
        Type("create table if not exists a(x); delete from a");
        TModalScript made;
        if (!module->DB.Connected())
            made.Then("Database connection", Answer("T"));
        made.Then("Informacija", Answer(""));
        Click(form->BitBtn2, made);
        Type("begin; insert into a values (1)");
        TModalScript begun;
        begun.Then("Informacija", Answer(""));
        Click(form->BitBtn2, begun);
    }
    const std::filesystem::path file = home / "t.sqlite";
};
} // namespace

// The bar shows the open transaction after the command that opened it and until one ends it.
TEST_F(ConsoleTransaction, TheBarSaysSoWhileATransactionIsOpen) {
    OpenTransaction();
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "T, transakcija odprta");
    EXPECT_EQ(RowsInFile(file), "0");
    Type("commit");
    TModalScript committed;
    committed.Then("Informacija", Answer(""));
    Click(form->BitBtn2, committed);
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "T");
    EXPECT_EQ(RowsInFile(file), "1");
}

// "&Zapri" with a transaction open asks; each answer does what it says to the file.
TEST_F(ConsoleTransaction, ClosingTheWindowAsksWhetherToCommitRollBackOrStay) {
    const struct {
        const char* button;
        bool closes;
        const char* rows;
    } cases[] = {{"Yes", true, "1"}, {"No", true, "0"}, {"Cancel", false, "0"}};
    for (const auto& c : cases) {
        if (!form->isVisible()) {
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        }
        OpenTransaction();
        QString question;
        TModalScript script;
        script.Then("Potrditev", [&](QWidget* window) {
            question = window->findChild<QWidget*>("Message")->property("text").toString();
            ClickButton(window, c.button);
        });
        Click(form->BitBtn1, script);
        EXPECT_TRUE(question.startsWith("Transakcija na T je odprta.")) << question.toStdString();
        EXPECT_EQ(form->isVisible(), !c.closes) << c.button;
        EXPECT_EQ(RowsInFile(file), c.rows) << c.button;
        EXPECT_EQ(module->DB.Transaction(),
                  c.closes ? TTransactionState::Idle : TTransactionState::Open);
    }
}

// "Zamenjaj bazo" asks the same first; staying asks for no alias.
TEST_F(ConsoleTransaction, ZamenjajBazoAsksFirstAndStaysWhereTold) {
    OpenTransaction();
    TModalScript stay;
    stay.Then("Potrditev", [](QWidget* window) { ClickButton(window, "Cancel"); });
    Click(form->LBaza, stay);
    EXPECT_TRUE(module->DB.Connected());
    EXPECT_EQ(RowsInFile(file), "0");

    TModalScript commit;
    commit.Then("Potrditev", [](QWidget* window) { ClickButton(window, "Yes"); })
        .Then("Database connection", Answer("T"));
    Click(form->LBaza, commit);
    EXPECT_EQ(RowsInFile(file), "1");
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "T");
}

// A dump that opens its transaction and fails half way leaves it open: the bar says so and the
// message says how to end it.
TEST_F(ConsoleTransaction, ADumpFailedInsideItsTransactionLeavesTheMarkAndSaysHowToEndIt) {
    Type("create table a(x)");
    TModalScript made;
    made.Then("Database connection", Answer("T")).Then("Informacija", Answer(""));
    Click(form->BitBtn2, made);
    Type("BEGIN TRANSACTION;\ninsert into a values (1);\ninsert into nosuch values (2);\n"
         "COMMIT;");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    EXPECT_TRUE(error.contains("COMMIT keeps") && error.contains("ROLLBACK undoes"))
        << error.toStdString();
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "T, transakcija odprta");
    EXPECT_EQ(RowsInFile(file), "0");
}

namespace {
// A production alias over an SQLite file that SQLite itself made with tables a and b.
class ConsoleProduction : public Console {
protected:
    ConsoleProduction() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "create table a(x); insert into a values (1); create table b(y)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        home.Write(".config/vedrun/aliases.ini",
                   "[T]\nDRIVER=SQLITE\nPRODUCTION = YES\nPATH=" + file.string() + "\n");
    }
    const std::filesystem::path file = home / "t.sqlite";
};
} // namespace

// The bar stands out and "Start" asks once, before anything is logged, naming the statements
// that change rows without a WHERE and every DROP; "Ne", the default, runs and logs nothing.
TEST_F(ConsoleProduction, TheBarStandsOutAndStartAsksNamingTheRiskyStatements) {
    Type("update a set x = 2;\ndelete from a where x = 3;\ndrop table b");
    QString question;
    TModalScript refused;
    refused.Then("Database connection", Answer("T")).Then("Opozorilo", [&](QWidget* window) {
        question = window->findChild<QWidget*>("Message")->property("text").toString();
        PressKey(window, Qt::Key_Return);
    });
    Click(form->BitBtn2, refused);
    EXPECT_EQ(question, "Zaženem stavke na produkcijski bazi T?\n\nStavki, ki spremenijo vrstice "
                        "brez WHERE, ter DROP in TRUNCATE:\nvrstica 1: update a set x = 2;\n"
                        "vrstica 3: drop table b");
    EXPECT_EQ(form->LBaza->text(), "T, PRODUKCIJA");
    EXPECT_TRUE(form->LBaza->autoFillBackground());
    EXPECT_EQ(form->LBaza->palette().color(QPalette::Window), QColor(0xB0, 0x00, 0x00));
    EXPECT_EQ(RowsInFile(file), "1");
    EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql")) << "nothing was logged";

    TModalScript accepted;
    accepted.Then("Opozorilo", [](QWidget* window) { ClickButton(window, "Yes"); })
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, accepted);
    EXPECT_TRUE(std::filesystem::exists(home / "Temp/Modify.Sql"));
    EXPECT_EQ(Tables(file), "a ");
}

// "Zaženi datoteko ..." asks the same, naming the file, before it logs anything.
TEST_F(ConsoleProduction, RunningAFileAsksFirstNamingIt) {
    home.Write("drop.sql", "drop table b;\n");
    const std::string path = (home / "drop.sql").string();
    const struct {
        const char* button;
        const char* tables;
        bool logged;
    } cases[] = {{"No", "a b ", false}, {"Yes", "a ", true}};
    for (const auto& c : cases) {
        QString question;
        TModalScript script;
        script.Then("Zaženi datoteko", ChooseFile(path));
        if (!module->DB.Connected())
            script.Then("Database connection", Answer("T"));
        script.Then("Opozorilo", [&](QWidget* window) {
            question = window->findChild<QWidget*>("Message")->property("text").toString();
            ClickButton(window, c.button);
        });
        if (c.logged)
            script.Then("Informacija", Answer(""));
        Activate();
        QTest::keyClick(form.get(), Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(question,
                  QString::fromStdString("Zaženem datoteko " + path + " na produkcijski bazi T?"));
        EXPECT_EQ(Tables(file), c.tables) << c.button;
        EXPECT_EQ(std::filesystem::exists(home / "Temp/Modify.Sql"), c.logged) << c.button;
    }
}

// A dump's many DROPs are listed up to fifteen and counted past them.
TEST_F(ConsoleProduction, ManyRiskyStatementsAreCountedPastTheFirstFifteen) {
    QString text;
    for (int i = 1; i <= 17; ++i)
        text += QString("drop table if exists d%1;\n").arg(i);
    Type(text);
    QString question;
    TModalScript refused;
    refused.Then("Database connection", Answer("T")).Then("Opozorilo", [&](QWidget* window) {
        question = window->findChild<QWidget*>("Message")->property("text").toString();
        ClickButton(window, "No");
    });
    Click(form->BitBtn2, refused);
    EXPECT_TRUE(question.contains("\nvrstica 15: drop table if exists d15;\n… in še 2"))
        << question.toStdString();
    EXPECT_FALSE(question.contains("vrstica 16")) << question.toStdString();
}

// However the command finds the production database closed (here the alias prompt of "Zamenjaj
// bazo" and the command's own left with Esc), it connects to the alias before it asks: the
// question comes, and "Ne" leaves the file as it was and logs nothing.
TEST_F(ConsoleProduction, ACommandThatConnectsItselfAsksFirst) {
    home.Write("drop.sql", "drop table b;\n");
    const auto escape = [](QWidget* window) { PressKey(window, Qt::Key_Escape); };
    const auto no = [](QWidget* window) { ClickButton(window, "No"); };
    const std::string path = (home / "drop.sql").string();
    const struct {
        const char* command;
        std::function<void(TModalScript&)> run;
    } cases[] = {
        {"Start",
         [&](TModalScript& script) {
             Type("drop table b");
             script.Then("Database connection", escape).Then("Opozorilo", no);
             QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
         }},
        {"Zaženi datoteko",
         [&](TModalScript& script) {
             script.Then("Zaženi datoteko", ChooseFile(path))
                 .Then("Database connection", escape)
                 .Then("Opozorilo", no);
             Activate();
             QTest::keyClick(form.get(), Qt::Key_F9, Qt::ShiftModifier);
         }},
    };
    for (const auto& c : cases) {
        TModalScript connect;
        connect.Then("Database connection", Answer("T"));
        Click(form->LBaza, connect);
        TModalScript change;
        change.Then("Database connection", escape);
        Click(form->LBaza, change);
        ASSERT_FALSE(module->DB.Connected()) << c.command;
        TModalScript script;
        c.run(script);
        EXPECT_TRUE(script.Done()) << c.command << ": " << script.Trouble().toStdString();
        EXPECT_EQ(Tables(file), "a b ") << c.command;
        EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql")) << c.command;
    }
}

// "Odpri" runs the statements before the one it opens, unlogged: a text with more than one, or
// with a risky one, asks as "Start" does; a lone query asks nothing.
TEST_F(ConsoleProduction, OdpriAsksBeforeStatementsThatChangeRows) {
    const struct {
        const char* text;
        bool asks;
    } cases[] = {{"delete from a; drop table b; select 1", true},
                 {"insert into a values (2); select x from a", true},
                 {"delete from a returning x", true},
                 {"select x from a", false}};
    for (const auto& c : cases) {
        Type(c.text);
        TModalScript script;
        if (!module->DB.Connected())
            script.Then("Database connection", Answer("T"));
        if (c.asks)
            script.Then("Opozorilo", [](QWidget* window) { ClickButton(window, "No"); });
        QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
        EXPECT_TRUE(script.Done()) << c.text << ": " << script.Trouble().toStdString();
        EXPECT_EQ(form->Iq.Active(), !c.asks) << c.text;
        EXPECT_EQ(RowsInFile(file), "1") << c.text;
        EXPECT_EQ(Tables(file), "a b ") << c.text;
    }
}
