// The console window itself: start-up to the first shown window, loading an SQL file into the
// editor, typing at the end of it, and a history block appended to a long history.

#include "Cases.h"
#include "ConsoleWindow.h"
#include "Harness.h"

#include "Application.h"
#include "Data.h"
#include "MemoLines.h"
#include "SqlHighlighter.h"
#include "TextFileReader.h"
#include "uSql.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <utility>

namespace {
// Reports when the window has been drawn for the first time, then ends the message loop.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Posted, so the window's controls are drawn and the frame is out before it runs.
            QTimer::singleShot(0, [] {
                Report("shown_at", Now());
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool painted_ = false;
};

double Timed(const std::function<void()>& work) {
    const double start = Now();
    work();
    QCoreApplication::processEvents();
    return Now() - start;
}

// A case's optional "plain" parameter turns the editor's highlighting off: the baseline of its
// cost, in the same window.
void TakePlain(const TCaseArgs& args, std::size_t index, TFSql& form) {
    if (args.Params.size() > index && args.Param(index) == "plain")
        delete std::exchange(form.MSqlHighlighter, nullptr);
}
} // namespace

// The program's main up to its message loop; the parent times it from the start of the process.
void StartUp(TCaseArgs& args) {
    TApplication application(args.argc, args.argv);
    application.Initialize();
    application.Title = "VEDRUN";
    application.CreateForm<TFSql>();
    application.CreateModule<TD>();
    new TFirstPaint(application.MainForm());
    application.Run();
}

// The toolkit's floor: an empty window of the console's size.
void StartUpQt(TCaseArgs& args) {
    QApplication application(args.argc, args.argv);
    QWidget window;
    window.resize(485, 416);
    new TFirstPaint(&window);
    window.show();
    QApplication::exec();
}

// What "Odpri..." does once the file dialog has named the file.
void LoadSql(TCaseArgs& args) {
    TConsole console(args.argc, args.argv);
    TakePlain(args, 2, *console.form);
    const std::string path = args.Param(0);
    TSamples samples;
    for (long long run = 0; run <= args.Number(1); ++run) {
        const double took = Timed([&] { SetMemoText(console.form->MSql, ReadTextFile(path)); });
        if (run > 0)
            samples.Add(took);
        console.form->MSql->clear();
        QCoreApplication::processEvents();
    }
    Report("seconds", samples.Median());
}

// The same file read and shown by Qt alone, in an editor set up like the console's.
void LoadSqlQt(TCaseArgs& args) {
    QApplication application(args.argc, args.argv);
    QPlainTextEdit editor;
    editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.resize(477, 350);
    editor.show();
    QCoreApplication::processEvents();
    QFile file(QString::fromStdString(args.Param(0)));
    TSamples samples;
    for (long long run = 0; run <= args.Number(1); ++run) {
        const double took = Timed([&] {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot open " + args.Param(0));
            editor.setPlainText(QString::fromUtf8(file.readAll()));
            file.close();
        });
        if (run > 0)
            samples.Add(took);
        editor.clear();
        QCoreApplication::processEvents();
    }
    Report("seconds", samples.Median());
}

// One key typed at the end of the file's text in the editor, until it is drawn.
void TypeAtEnd(TCaseArgs& args) {
    TConsole console(args.argc, args.argv);
    TakePlain(args, 2, *console.form);
    QPlainTextEdit* editor = console.form->MSql;
    SetMemoText(editor, ReadTextFile(args.Param(0)));
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    TSamples samples;
    for (long long run = 0; run <= args.Number(1); ++run) {
        const double took = Timed([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
            QCoreApplication::sendEvent(editor, &press);
            QCoreApplication::sendEvent(editor, &release);
        });
        if (run > 0)
            samples.Add(took);
    }
    Report("seconds", samples.Median());
}

// "Open" of a three-line query on a history that already holds that many lines, until the
// history is shown again with its new block.
void History(TCaseArgs& args) {
    TConsole console(args.argc, args.argv);
    TFSql& form = *console.form;
    D->DB.Open(); // the built-in database: connected, so "Open" asks for no alias
    std::vector<std::string> lines;
    for (long long line = 0; line < args.Number(0); ++line)
        lines.push_back(line % 4 == 3 ? ""
                                      : "SELECT * FROM bench WHERE id = " + std::to_string(line));
    SetMemoLines(form.MStavki, TStrings(std::move(lines)));
    SetMemoLines(form.MSql, TStrings{"SELECT 1 AS n,", "  'first' AS name,", "  2.5 AS price"});
    TSamples samples;
    for (long long run = 0; run <= args.Number(1); ++run) {
        const double took = Timed([&] {
            form.BitBtn3Click();
            QCoreApplication::processEvents();
            form.PC->setCurrentIndex(0);
        });
        if (run > 0)
            samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("lines", MemoLines(form.MStavki).Count());
}
