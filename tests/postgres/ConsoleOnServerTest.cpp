#include "ConsoleFixture.h"
#include "MemoLines.h"
#include "PgTestCluster.h"

#include "ClickLabel.h"
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {
// Sends this process's standard output and error to a file while it lives.
class TCapturedOutput {
public:
    explicit TCapturedOutput(const std::filesystem::path& file) : path_(file) {
        std::fflush(nullptr);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int stream : {1, 2}) {
            saved_[stream - 1] = ::dup(stream);
            ::dup2(fd, stream);
        }
        ::close(fd);
    }
    ~TCapturedOutput() {
        std::fflush(nullptr);
        for (int stream : {1, 2}) {
            ::dup2(saved_[stream - 1], stream);
            ::close(saved_[stream - 1]);
        }
    }
    TCapturedOutput(const TCapturedOutput&) = delete;
    TCapturedOutput& operator=(const TCapturedOutput&) = delete;

private:
    std::filesystem::path path_;
    int saved_[2];
};

// The console on the server: the alias PGTEST, the login answered with drovik's password.
class ConsoleOnServer : public Console {
protected:
    ConsoleOnServer() { WritePgAlias(home); }

    static std::function<void(QWidget*)> LogIn() {
        return Answer(QString::fromStdString(DrovikPassword()));
    }

    // "Start" on the text, the console not yet connected: the alias and drovik's login are
    // given, and the message of the rows changed is closed.
    void StartConnecting(const QString& text) {
        Type(text);
        TModalScript script;
        script.Then("Database connection", Answer("PGTEST"))
            .Then("Database Login", LogIn())
            .Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
    }
    // The same once connected.
    void Start(const QString& text) {
        Type(text);
        TModalScript script;
        script.Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
    }

    bool AnyFileHolds(const std::string& secret) const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
            if (entry.is_regular_file() &&
                ReadFileBytes(entry.path()).find(secret) != std::string::npos)
                return true;
        return false;
    }
};
} // namespace

TEST_F(ConsoleOnServer, ALostServerFailsTheCommandAndTheNextOneAsksForTheAliasAgain) {
    WritePgAlias(home, "CONNECT TIMEOUT = 1\n"); // the reconnect to the stopped server gives up
    const std::filesystem::path output = home / "output.txt";
    std::optional<TCapturedOutput> captured(std::in_place, output);
    StartConnecting("create table lost(x int)");
    ASSERT_TRUE(module->DB.Connected());
    const QString place = "PGTEST  127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place);

    Cluster().Stop("immediate");
    Type("insert into lost values (1)");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    EXPECT_TRUE(error.contains("server closed the connection unexpectedly")) << error.toStdString();
    EXPECT_TRUE(error.contains("\nPonovna povezava ni uspela: ")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("\nNaslednji ukaz vpraša za bazo.")) << error.toStdString();
    EXPECT_FALSE(module->DB.Connected());
    EXPECT_EQ(form->LBaza->text(), "") << "a lost connection leads nowhere";
    EXPECT_EQ(MemoLines(form->MStavki).Count(), 1);

    Cluster().Start();
    QString message;
    TModalScript again;
    again.Then("Database connection", Answer("PGTEST"))
        .Then("Database Login", LogIn())
        .Then("Informacija", ReadAndClose(message));
    Click(form->BitBtn2, again);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 1");
    captured.reset();
    EXPECT_FALSE(AnyFileHolds(DrovikPassword())) << "the password reached a file or the output";
    EXPECT_FALSE(ReadFileBytes(output).empty()) << "the output was not captured";
}

// The server is back before the next command: that command fails, the layer connects again at
// once, the box says where to and the bar shows it, and the command after runs without asking.
TEST_F(ConsoleOnServer, AServerBackAtOnceIsReconnectedWithoutAskingAgain) {
    StartConnecting("create table back(x int)");
    Cluster().Stop("immediate");
    Cluster().Start();

    Type("insert into back values (1)");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    const QString place = "127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    EXPECT_TRUE(error.endsWith("\nPonovno povezano z " + place + ".")) << error.toStdString();
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "PGTEST  " + place);

    QString message;
    TModalScript again;
    again.Then("Informacija", ReadAndClose(message));
    Click(form->BitBtn2, again);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 1");
    EXPECT_TRUE(again.Done()) << again.Trouble().toStdString();
}

// A restart takes the open transaction with it: the bar showed it, and the message of the
// command that finds the loss says its work is gone, as the server's own client confirms.
TEST_F(ConsoleOnServer, ALossThatTakesAnOpenTransactionSaysSo) {
    StartConnecting("create table taken(x int)");
    Type("begin; insert into taken values (1)");
    TModalScript begun;
    begun.Then("Informacija", Answer(""));
    Click(form->BitBtn2, begun);
    const QString place = "127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0),
              "PGTEST  " + place + ", transakcija odprta");
    Cluster().Stop("immediate");
    Cluster().Start();

    Type("select 1");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn3, failing);
    EXPECT_TRUE(error.endsWith("\nS povezavo je izgubljena tudi odprta transakcija: njeno delo ni "
                               "shranjeno.\nPonovno povezano z " +
                               place + "."))
        << error.toStdString();
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "PGTEST  " + place);
    EXPECT_EQ(Cluster().Query("vedrun", "select count(*) from taken"), "0\n");
}

// psqlODBC needs the password to connect again: the next command asks for the login of the same
// alias, not for an alias.
TEST_F(ConsoleOnServer, AnOdbcConnectionLostAsksForTheLoginOfTheSameAliasNext) {
    home.Write(".config/vedrun/aliases.ini",
               "[PGODBC]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={PostgreSQL "
               "Unicode};SERVER=127.0.0.1;PORT=" +
                   std::to_string(Cluster().Port()) + ";DATABASE=vedrun\n");
    Type("create table relogin(x int)");
    TModalScript first;
    first.Then("Database connection", Answer("PGODBC"))
        .Then("Database Login", LogIn())
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, first);
    Cluster().Stop("immediate");
    Type("insert into relogin values (1)");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    EXPECT_TRUE(error.endsWith("\nNaslednji ukaz se znova poveže z PGODBC."))
        << error.toStdString();

    Cluster().Start();
    QString message;
    TModalScript again;
    again.Then("Database Login", LogIn()).Then("Informacija", ReadAndClose(message));
    Click(form->BitBtn2, again);
    EXPECT_TRUE(again.Done()) << again.Trouble().toStdString();
    EXPECT_EQ(message, "Število spremenjenih vrstic: 1");
}

// The bar says which database a command will change, and that a session can only read there.
TEST_F(ConsoleOnServer, TheBarShowsTheAliasAndWhereItLeadsAndWhetherItCanOnlyRead) {
    home.Write(".config/vedrun/aliases.ini",
               "[READER]\nDRIVER = POSTGRES\nCONNECT = " + Cluster().ConnectString("vedrun") +
                   " options='-c default_transaction_read_only=on'\n");
    EXPECT_EQ(form->LBaza->text(), "");
    Type("select 1");
    TModalScript script;
    script.Then("Database connection", Answer("READER")).Then("Database Login", LogIn());
    Click(form->BitBtn3, script);
    const QString place =
        "READER  127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun, samo za branje";
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place);
    // Short of room the place yields, its host before its database, then the place whole, then
    // the alias; the marks never do.
    const struct {
        int width;
        QString starts;
        QString ends;
    } widths[] = {
        {485, "R", "…, samo za branje"},
        {600, "READER  …", "/vedrun, samo za branje"},
        {900, place, place},
    };
    for (const auto& w : widths) {
        form->resize(w.width, form->height());
        const QString shown = form->LBaza->text();
        EXPECT_LE(form->LBaza->fontMetrics().horizontalAdvance(shown), form->LBaza->width());
        EXPECT_TRUE(shown.startsWith(w.starts) && shown.endsWith(w.ends))
            << w.width << ": " << shown.toStdString();
    }
    QString error;
    TModalScript refused;
    Type("create table never(x int)");
    refused.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, refused);
    EXPECT_TRUE(error.contains("read-only transaction")) << error.toStdString();
}

// What the server says beside a statement goes to the "Sporočila" page, with the number of the
// statement it came from, and nowhere else; the page's caption counts the messages not yet seen.
TEST_F(ConsoleOnServer, NoticesAndWarningsGoToTheMessagesPageNotToTheOutput) {
    const std::filesystem::path output = home / "output.txt";
    std::optional<TCapturedOutput> captured(std::in_place, output);
    // Each statement of a text ends before the next is counted, so a notice is placed in a
    // text of several as it is in a text of one.
    Type("select 1;\ndo $$ begin raise notice 'štejem %', 3; end $$");
    TModalScript script;
    script.Then("Database connection", Answer("PGTEST"))
        .Then("Database Login", LogIn())
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, script);
    Start("rollback");
    captured.reset();
    const QStringList lines = form->MSporocila->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2) << form->MSporocila->toPlainText().toStdString();
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d  ");
    EXPECT_TRUE(time.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("  stavek 2  NOTICE:  štejem 3")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("  stavek 1  WARNING:  there is no transaction in progress"))
        << lines[1].toStdString();
    EXPECT_EQ(form->PC->tabText(2), "Sporočila (2)");
    form->PC->setCurrentIndex(2);
    EXPECT_EQ(form->PC->tabText(2), "Sporočila");
    EXPECT_EQ(ReadFileBytes(output).find("NOTICE"), std::string::npos)
        << "a notice reached the standard error";
}

// While Open's large result still reads, the server tells no transaction state: the one the
// command before left stays shown, "&Zapri" asks, and its "Da" keeps the work, as psql finds.
TEST_F(ConsoleOnServer, ATransactionOpenUnderAResultStillReadIsAskedForOnClose) {
    StartConnecting("create table kept(x int)");
    Type("begin; insert into kept values (1)");
    TModalScript begun;
    begun.Then("Informacija", Answer(""));
    Click(form->BitBtn2, begun);
    Type("select g from generate_series(1, 100000) g");
    TModalScript opened;
    Click(form->BitBtn3, opened);
    ASSERT_FALSE(form->Iq.AllFetched()) << "the result was read whole at once";
    const QString place = "PGTEST  127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place + ", transakcija odprta");

    TModalScript closing;
    closing.Then("Potrditev", [](QWidget* window) { ClickButton(window, "Yes"); });
    Click(form->BitBtn1, closing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Cluster().Query("vedrun", "select count(*) from kept"), "1\n");
}

// A production alias whose ODBC connection was lost asks again on the next command, which
// connects (with the login) before it asks; "Ne" leaves the rows, as psql finds.
TEST_F(ConsoleOnServer, AProductionAliasLostStillAsksOnTheNextCommand) {
    home.Write(".config/vedrun/aliases.ini",
               "[PGODBC]\nDRIVER = ODBC\nPRODUCTION = YES\nUSER NAME = drovik\n"
               "CONNECT = DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" +
                   std::to_string(Cluster().Port()) + ";DATABASE=vedrun\n");
    const auto yes = [](QWidget* window) { ClickButton(window, "Yes"); };
    Type("create table guarded(x int); insert into guarded values (1)");
    TModalScript first;
    first.Then("Database connection", Answer("PGODBC"))
        .Then("Database Login", LogIn())
        .Then("Opozorilo", yes)
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, first);
    Cluster().Stop("immediate");
    Type("select 1");
    QString error;
    TModalScript failing;
    failing.Then("Opozorilo", yes).Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    ASSERT_TRUE(error.endsWith("\nNaslednji ukaz se znova poveže z PGODBC."))
        << error.toStdString();

    Cluster().Start();
    Type("delete from guarded");
    TModalScript again;
    again.Then("Database Login", LogIn()).Then("Opozorilo", [](QWidget* window) {
        ClickButton(window, "No");
    });
    Click(form->BitBtn2, again);
    EXPECT_EQ(Cluster().Query("vedrun", "select count(*) from guarded"), "1\n");
}

// The server ends the session during the close question's COMMIT (a deferred trigger
// terminates its own backend): whether the work was kept is not known to the client, and the
// message says so rather than that it was lost. The window stays.
TEST_F(ConsoleOnServer, AConnectionLostDuringCommitSaysTheOutcomeIsUnknown) {
    Cluster().Query("vedrun",
                    "create table doomed(x int); grant all on doomed to drovik;\n"
                    "create function end_session() returns trigger language plpgsql as $$ begin "
                    "perform pg_terminate_backend(pg_backend_pid()); return null; end $$;\n"
                    "create constraint trigger doomed_commit after insert on doomed deferrable "
                    "initially deferred for each row execute function end_session();");
    Type("begin; insert into doomed values (1)");
    TModalScript begun;
    begun.Then("Database connection", Answer("PGTEST"))
        .Then("Database Login", LogIn())
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, begun);
    QString error;
    TModalScript closing;
    closing.Then("Potrditev", [](QWidget* window) { ClickButton(window, "Yes"); })
        .Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn1, closing);
    EXPECT_TRUE(error.contains("\nPovezava je izgubljena med potrjevanjem (COMMIT) transakcije: "
                               "ali je njeno delo shranjeno, ni znano"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("ni shranjeno")) << error.toStdString();
    EXPECT_TRUE(form->isVisible());
}

// ODBC does not tell the transaction's state: the words of what ran (BEGIN) do, so the bar marks
// it and "&Zapri" asks; "Da" keeps the work, as psql finds.
TEST_F(ConsoleOnServer, AnOdbcTransactionOpenedByBeginIsMarkedAndAskedFor) {
    home.Write(".config/vedrun/aliases.ini",
               "[PGODBC]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={PostgreSQL "
               "Unicode};SERVER=127.0.0.1;PORT=" +
                   std::to_string(Cluster().Port()) + ";DATABASE=vedrun\n");
    Type("create table kept_odbc(x int)");
    TModalScript first;
    first.Then("Database connection", Answer("PGODBC"))
        .Then("Database Login", LogIn())
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, first);
    Type("begin; insert into kept_odbc values (1)");
    TModalScript begun;
    begun.Then("Informacija", Answer(""));
    Click(form->BitBtn2, begun);
    EXPECT_TRUE(form->LBaza->toolTip().section('\n', 0, 0).endsWith(", transakcija odprta"))
        << form->LBaza->toolTip().toStdString();
    EXPECT_EQ(Cluster().Query("vedrun", "select count(*) from kept_odbc"), "0\n");

    QString question;
    TModalScript closing;
    closing.Then("Potrditev", [&](QWidget* window) {
        question = window->findChild<QWidget*>("Message")->property("text").toString();
        ClickButton(window, "Yes");
    });
    Click(form->BitBtn1, closing);
    EXPECT_TRUE(question.startsWith("Transakcija na PGODBC")) << question.toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Cluster().Query("vedrun", "select count(*) from kept_odbc"), "1\n");
}

// A SET run with "Odpri" (which then finds no rows) changes what the bar says at once, as a USE
// does on MariaDB.
TEST_F(ConsoleOnServer, TheBarFollowsASetRunWithOdpri) {
    home.Write(".config/vedrun/aliases.ini",
               "[READER]\nDRIVER = POSTGRES\nCONNECT = " + Cluster().ConnectString("vedrun") +
                   " options='-c default_transaction_read_only=on'\n");
    Type("select 1");
    TModalScript script;
    script.Then("Database connection", Answer("READER")).Then("Database Login", LogIn());
    Click(form->BitBtn3, script);
    const QString place = "READER  127.0.0.1:" + QString::number(Cluster().Port()) + "/vedrun";
    ASSERT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place + ", samo za branje");
    Type("set default_transaction_read_only = off");
    QString error;
    TModalScript noRows;
    noRows.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn3, noRows);
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place) << error.toStdString();
}
