#include "ConsoleFixture.h"
#include "Eventually.h"
#include "PgBouncer.h"
#include "PgTestCluster.h"
#include "StoppableProxy.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <functional>
#include <libpq-fe.h>
#include <memory>

// A server that stops answering under a running statement, or a pooler that keeps it queued: a
// cancel that cannot land leaves the window free, and after a few seconds "Izvajanje" offers to
// drop the connection; closing the console then ends it within the same bound.
namespace {
const QString kRunning = "Izvajanje";
const QString kError = "VEDRUN";

class StuckServer : public Console {
protected:
    StuckServer() {
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " + Cluster().ConnectString("vedrun") +
                       "\n[PROXIED]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1 port=" +
                       std::to_string(proxy.Port()) +
                       " dbname=vedrun\n[POOLED]\nDRIVER = POSTGRES\nCONNECT = " +
                       bouncer.ConnectString("vedrun") + "\n");
    }

    // Connects to the alias with "Zamenjaj bazo".
    void Connect(const QString& alias) {
        Activate();
        TModalScript script;
        script.Then("Database connection", Answer(alias))
            .Then("Database Login", Answer(QString::fromStdString(DrovikPassword())));
        QTest::keyClick(form.get(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    }

    // Cancels in the running window, then drops the connection once it is offered.
    static std::function<void(QWidget*)> CancelThenDrop(QString& unanswered) {
        return [&unanswered](QWidget* window) {
            ClickButton(window, "Cancel");
            auto* drop = window->findChild<QPushButton*>("Drop");
            EXPECT_WITHIN(15000, drop->isVisible());
            unanswered = window->findChild<QLabel*>("Activity")->text();
            ClickButton(window, "Drop");
        };
    }

    std::string Log() const {
        return std::filesystem::exists(home / "Temp/Modify.Sql") ? home.Read("Temp/Modify.Sql")
                                                                 : "";
    }

    TStoppableProxy proxy{Cluster().Port()};
    // One server connection for drovik's sessions, shared a transaction at a time.
    TPgBouncer bouncer{
        Cluster(), TPgBouncer::TPooling::Transaction, {{"drovik", DrovikPassword()}}, "drovik"};
};

// The server process of the console's session, stopped: the cancel reaches the server, whose
// stopped process never acts on it.
class TStoppedBackend {
public:
    explicit TStoppedBackend(int pid) : pid_(pid) { kill(pid_, SIGSTOP); }
    ~TStoppedBackend() { kill(pid_, SIGCONT); }
    TStoppedBackend(const TStoppedBackend&) = delete;
    TStoppedBackend& operator=(const TStoppedBackend&) = delete;

private:
    int pid_;
};

// Another client of the pooler inside a transaction, which holds its one server connection: the
// console's next statement waits in the pooler's queue, and the pooler drops a cancel for it.
class TPoolHeld {
public:
    explicit TPoolHeld(const TPgBouncer& bouncer)
        : conn_(PQconnectdb(
              (bouncer.ConnectString("vedrun") + " user=drovik password=" + DrovikPassword())
                  .c_str())) {
        PQclear(PQexec(conn_, "BEGIN; SELECT 1"));
        EXPECT_EQ(PQtransactionStatus(conn_), PQTRANS_INTRANS) << PQerrorMessage(conn_);
    }
    ~TPoolHeld() { PQfinish(conn_); }
    TPoolHeld(const TPoolHeld&) = delete;
    TPoolHeld& operator=(const TPoolHeld&) = delete;

private:
    PGconn* conn_;
};
} // namespace

TEST_F(StuckServer, ACancelWithoutAnswerOffersToDropTheConnection) {
    // Each makes the console's session stuck, until what it returns goes.
    const struct {
        const char* how;
        QString alias;
        std::function<std::shared_ptr<void>(int backend)> stick;
    } cases[] = {
        {"a proxy that stopped forwarding", "PROXIED",
         [this](int) {
             proxy.Stop();
             return nullptr;
         }},
        {"a pooler holding the statement in its queue", "POOLED",
         [this](int) { return std::make_shared<TPoolHeld>(bouncer); }},
        {"a stopped server process", "PGTEST",
         [](int backend) { return std::make_shared<TStoppedBackend>(backend); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Connect(c.alias);
        std::shared_ptr<void> stuck = c.stick(OpenValue("select pg_backend_pid()").toInt());
        const std::string logBefore = Log();
        Type("insert into nowhere values (1)");
        QString unanswered;
        QString error;
        TModalScript script(30000);
        script.Then(kRunning, CancelThenDrop(unanswered)).Then(kError, ReadAndClose(error));
        Click(form->BitBtn2, script);
        EXPECT_EQ(unanswered, "Strežnik se na preklic ne odziva");
        EXPECT_TRUE(error.contains("\nThe connection was dropped by the user"))
            << error.toStdString();
        EXPECT_TRUE(error.contains("is unknown")) << error.toStdString();
        EXPECT_FALSE(error.contains("Ponovno povezano")) << error.toStdString();
        EXPECT_FALSE(module->DB.Connected());
        EXPECT_TRUE(module->DB.AwaitsLogin());
        EXPECT_EQ(home.Read("Temp/Modify.Sql"),
                  logBefore + "insert into nowhere values (1)\r\nGo\r\n\r\n");
        stuck.reset();
    }
    // The next command connects anew, asking for the login of the same alias, not for an alias.
    Type("select 2");
    QString info;
    TModalScript next;
    next.Then("Database Login", Answer(QString::fromStdString(DrovikPassword())))
        .Then("Informacija", ReadAndClose(info));
    Click(form->BitBtn2, next);
    EXPECT_EQ(info, "Število spremenjenih vrstic: 0");
    EXPECT_NE(OpenValue("select pg_backend_pid()").toInt(), 0);
}

TEST_F(StuckServer, ClosingTheConsoleOverAServerThatNeverAnswersEndsItWithinABound) {
    Connect("PROXIED");
    proxy.Stop();
    Type("select pg_sleep(3600)");
    QString error;
    TModalScript script(30000);
    script.Then(kRunning, [&](QWidget*) { form->close(); }).Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_TRUE(error.contains("\nThe connection was dropped by the user")) << error.toStdString();
    EXPECT_WITHIN(10000, !form->isVisible());
}
