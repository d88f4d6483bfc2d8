/*
 * Checks what the console does while another program holds the lock on its change log. A batch
 * from the editor or from a file waits in a window that can be cancelled, and goes on by itself
 * once the lock is free. The log is written before the statements run, so a cancel leaves both the
 * log and the table untouched. The tests compare with the log text the fixture saved after its own
 * first command.
 */
#include "ConsoleFixture.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "LockHolder.h"
#include "MemoLines.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {
const QString kRunning = "Izvajanje";
const QString kError = "VEDRUN";
const QString kInfo = "Informacija";

// The console with a table k made by a first "Start", so the log exists; another program then
// takes the log's lock (`flock Modify.Sql cat`).
class ConsoleLog : public Console {
protected:
    // The connection is made here, so the scripts of the tests expect no prompt for the alias.
    ConsoleLog() {
        Type("create table k(x)");
        TModalScript script;
        script.Then("Database connection", Answer("T")).Then(kInfo, Answer(""));
        Click(form->BitBtn2, script);
        before = home.Read("Temp/Modify.Sql");
    }
    std::string LogPath() const { return (home / "Temp/Modify.Sql").string(); }
    std::string Waiting() const { return "Čakam na dnevnik sprememb " + LogPath() + " ..."; }
    // The tests match this as the start of the message, so more text may follow it.
    std::string Locked() const {
        return "Cannot append to file " + LogPath() +
               ": another program holds its lock; the command was cancelled, so nothing was "
               "logged and nothing ran";
    }

    std::string before;
};

const std::string kTwoRows = "insert into k values (1);\ninsert into k values (2)";
} // namespace

TEST_F(ConsoleLog, StartWaitsForTheLockInIzvajanjeWhileTheWindowPaintsAndACancelRunsNothing) {
    // Taken before the run, since a cancelled batch must leave the history as it was.
    const auto history = LinesOf(MemoLines(form->MStavki));
    TLockHolder holder(LogPath());
    Type(QString::fromStdString(kTwoRows));
    QString shown;
    QString error;
    TModalScript script;
    script
        .Then(kRunning,
              NotePaintsAndCancel(shown, [](QWidget* window) { ClickButton(window, "Cancel"); }))
        .Then(kError, ReadAndClose(error));
    Click(form->BitBtn2, script);
    EXPECT_EQ(shown.toStdString(), Waiting());
    EXPECT_TRUE(error.startsWith(QString::fromStdString(Locked()))) << error.toStdString();
    EXPECT_EQ(home.Read("Temp/Modify.Sql"), before);
    EXPECT_EQ(Scalar("select count(*) from k"), "0");
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)), history);
    EXPECT_EQ(form->MSql->toPlainText().toStdString(), kTwoRows);
}

TEST_F(ConsoleLog, StartGoesOnOnceTheLockIsLetGoAndLogsTheBatchWhole) {
    TLockHolder holder(LogPath());
    Type(QString::fromStdString(kTwoRows));
    QString shown;
    QString message;
    TModalScript script;
    script
        .Then(kRunning,
              [&](QWidget* window) {
                  // The label is read before the lock is released, because the wait may end and
                  // the window close after that. No button is pressed: the release alone lets the
                  // batch go on.
                  shown = window->findChild<QLabel*>("Activity")->text();
                  holder.Release();
              })
        .Then(kInfo, ReadAndClose(message));
    Click(form->BitBtn2, script);
    EXPECT_EQ(shown.toStdString(), Waiting());
    EXPECT_EQ(message, "Število spremenjenih vrstic: 2");
    // Both inserts share one entry with a single "Go", and the line break between them is logged
    // as CR LF.
    EXPECT_EQ(home.Read("Temp/Modify.Sql"),
              before + "insert into k values (1);\r\ninsert into k values (2)\r\nGo\r\n\r\n");
    EXPECT_EQ(Scalar("select group_concat(x) from k"), "1,2");
}

TEST_F(ConsoleLog, AFileRunWaitsForTheLockInIzvajanjeAndACancelRunsNoneOfIt) {
    home.Write("skript.sql", kTwoRows);
    TLockHolder holder(LogPath());
    QString shown;
    QString error;
    TModalScript script;
    // The file is chosen first and the wait for the lock comes after it, so the script answers
    // three windows in this order.
    script.Then("Zaženi datoteko", ChooseFile((home / "skript.sql").string()))
        .Then(kRunning, NoteAndCancel(shown))
        .Then(kError, ReadAndClose(error));
    Activate();
    QTest::keyClick(form.get(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    EXPECT_EQ(shown.toStdString(), Waiting());
    EXPECT_TRUE(error.startsWith(QString::fromStdString(Locked()))) << error.toStdString();
    EXPECT_EQ(home.Read("Temp/Modify.Sql"), before);
    // With two inserts in the file, a count of 0 shows that not even the first one ran.
    EXPECT_EQ(Scalar("select count(*) from k"), "0");
}
