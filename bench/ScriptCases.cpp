// Scripts in the shape of a dump: "Start" and "Open" on many statements, beside the engines' own
// shells run as processes and the raw engine loop.

#include "Cases.h"
#include "ConsoleWindow.h"
#include "Harness.h"
#include "RawSqlite.h"

#include "DBGrid.h"
#include "Data.h"
#include "DataSetModel.h"
#include "MemoLines.h"
#include "Splitter.h"
#include "TextFileReader.h"
#include "uSql.h"

#include "Application.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {
// The console shown, its connection open on the alias.
struct TScriptConsole : TConsole {
    explicit TScriptConsole(TCaseArgs& args) : TConsole(args.argc, args.argv) {
        D->DB.SetAliasName(args.Param(0));
        D->DB.LoginPrompt = false; // libpq takes the password from PGPASSWORD
        D->DB.Params.Clear();      // and the user from the alias, as the other cases do
        D->DB.Open();
    }

    // The script in the editor.
    void LoadScript(const std::string& file) {
        SetMemoText(form->MSql, ReadTextFile(file));
        QCoreApplication::processEvents();
    }

    // Each run starts from an empty, hidden history, as the first run of a session does.
    void ClearHistory() {
        form->MStavki->clear();
        form->MStavki->hide();
        form->Splt->hide();
        QCoreApplication::processEvents();
    }
};

// Notes when the information message is up, and closes it; the "Izvajanje" window a long run
// shows is left alone.
class TInformationWatch {
public:
    TInformationWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* message = QApplication::activeModalWidget();
            if (message && message->windowTitle() == "Informacija") {
                shownAt_ = Now();
                message->close();
            }
        });
        timer_.start(1);
    }

    // The seconds from the start of the command until its message was up.
    template <class Command> double Until(Command command) {
        const double start = Now();
        command();
        if (shownAt_ < start)
            throw std::runtime_error("the command showed no message");
        return shownAt_ - start;
    }

private:
    QTimer timer_;
    double shownAt_ = 0;
};

// The median of the runs after the first; each run is timed by the work itself.
template <class Work> double MedianOfRuns(long long runs, Work work) {
    TSamples samples;
    for (long long run = 0; run <= runs; ++run) {
        const double took = work();
        if (run > 0)
            samples.Add(took);
    }
    return samples.Median();
}
} // namespace

// "Start" on the script in the editor: from the click until the information message is up (the
// text taken from the editor, the log append with its fsync, the run, the history block).
void ScriptStart(TCaseArgs& args) {
    TScriptConsole console(args);
    console.LoadScript(args.Param(1));
    TInformationWatch information;
    Report("seconds", MedianOfRuns(args.Number(2), [&] {
               console.ClearHistory();
               return information.Until([&] { console.form->BitBtn2Click(); });
           }));
}

// "Zaženi datoteko ..." on the script, straight from the disk: from the command until the
// information message is up (the log append, the reading through, the run, the history line).
void FileStart(TCaseArgs& args) {
    TScriptConsole console(args);
    TInformationWatch information;
    Report("seconds", MedianOfRuns(args.Number(2), [&] {
               return information.Until([&] { console.form->RunFile(args.Param(1)); });
           }));
}

// "Open" on the script in the editor, until the grid holds the first block of the last result.
void ScriptOpen(TCaseArgs& args) {
    TScriptConsole console(args);
    console.LoadScript(args.Param(1));
    Report("seconds", MedianOfRuns(args.Number(2), [&] {
               console.ClearHistory();
               console.form->Iq.Close();
               QCoreApplication::processEvents();
               const double start = Now();
               console.form->BitBtn3Click(); // returns with the first block in the grid's model
               if (console.form->DBGrid1->Model()->rowCount() == 0)
                   throw std::runtime_error("Open showed no rows");
               return Now() - start;
           }));
}

// The same script through the engine alone: each statement compiled in place and stepped, the
// last one's first block of rows read.
void RawSqliteScript(TCaseArgs& args) {
    const std::string sql = ReadTextFile(args.Param(1));
    const TSqliteHandle db =
        OpenRawSqlite(args.Param(0), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Report("seconds", MedianOfRuns(args.Number(2), [&] {
               const double start = Now();
               const char* next = sql.data();
               const char* end = sql.data() + sql.size();
               int rows = 0;
               while (next < end) {
                   sqlite3_stmt* statement = nullptr;
                   if (sqlite3_prepare_v2(db.get(), next, static_cast<int>(end - next) + 1,
                                          &statement, &next) != SQLITE_OK)
                       throw std::runtime_error(sqlite3_errmsg(db.get()));
                   const TStatementHandle owned(statement);
                   while (statement && rows < 256 && sqlite3_step(statement) == SQLITE_ROW)
                       rows += sqlite3_column_count(statement) > 0;
               }
               if (rows != 256)
                   throw std::runtime_error("the script's last statement gave too few rows");
               return Now() - start;
           }));
}

// An engine's own shell as a process, the script on its standard input and its output discarded,
// timed from fork to exit.
void ShellScript(TCaseArgs& args) {
    std::vector<std::string> command(args.Params.begin() + 2, args.Params.end());
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Report("seconds", MedianOfRuns(args.Number(1), [&] {
               const double start = Now();
               const pid_t child = ::fork();
               if (child == 0) {
                   // What the shell prints (a dump's SELECTs show their rows) is not the case's
                   // report.
                   const int in = ::open(args.Param(0).c_str(), O_RDONLY);
                   const int out = ::open("/dev/null", O_WRONLY);
                   ::dup2(in, 0);
                   ::dup2(out, 1);
                   ::execvp(argv[0], argv.data());
                   ::_exit(127);
               }
               int status = 0;
               ::waitpid(child, &status, 0);
               if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                   throw std::runtime_error(command[0] + " failed on the script");
               return Now() - start;
           }));
}
