#include "uSql.h"

#include "Button.h"
#include "DBGrid.h"
#include "Data.h"
#include "ErrorBox.h"
#include "EventHandler.h"
#include "MemoFile.h"
#include "MemoLines.h"
#include "PageControl.h"
#include "SloDial3.h"
#include "SlovenianCount.h"
#include "Splitter.h"
#include "StatementError.h"
#include "TextFileReader.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <future>

TFSql* FSql = nullptr;

namespace {
// The bytes of line `line` (from 1) of the text before its character `column` (from 1).
std::size_t LineBytesBefore(std::string_view text, int line, int column) {
    std::size_t start = 0;
    for (int number = 1; number < line && start < text.size(); ++number) {
        const std::size_t lineFeed = text.find('\n', start);
        start = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    }
    std::size_t pos = start;
    for (int character = 1; character < column && pos < text.size() && text[pos] != '\n';
         ++character)
        do
            ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    return pos - start;
}
} // namespace

// A spontaneous show is the window system's (a restore from the taskbar): the window was
// visible all along as far as the program goes, so the handler does not run again.
void TFSql::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        RunHandler([this] {
            FormShow();
            FollowDatabase();
        });
    if (!shown_)
        BitBtn1->setFocus();
    shown_ = true;
}

// A transaction that fails to end keeps the window open, its failure shown.
void TFSql::closeEvent(QCloseEvent* event) {
    bool closes = false;
    RunHandler([&] {
        closes = EndOpenTransaction();
        if (closes)
            FormClose();
    });
    event->setAccepted(closes);
}

void TFSql::FormShow() {
    Iq.SetDatabaseName(D->DB.DatabaseName());
}

// The window is freed by the application when the message loop ends, after the module D.
void TFSql::FormClose() {}

void TFSql::FormDestroy() {
    Iq.Close();
}

void TFSql::Button1Click() {
    if (!OD.Execute())
        return;
    const std::filesystem::path file = OD.FileName.toStdString();
    TMemoFile text;
    try {
        text = ReadMemoFile(file);
    } catch (const EOverlongLine& error) {
        OfferRunInstead(file, error);
        return;
    } catch (const EUnheldFile& error) {
        OfferRunInstead(file, error);
        return;
    }
    LoadEditor(std::move(text));
}

void TFSql::LoadEditor(TMemoFile file) {
    SetMemoText(MSql, std::move(file.Text));
    editorCrLf_ = file.CrLf;
}

// "Ne" is the default: Enter never runs a file that changes the database.
void TFSql::OfferRunInstead(const std::filesystem::path& file, const Exception& error) {
    if (AskAfterError(error.Message(),
                      "Zaženem datoteko z ukazom \"Zaženi datoteko ...\", ne da bi jo odprl v "
                      "urejevalniku?"))
        RunFile(file);
}

// Each command starts with the focus in the editor, where keys typed while it runs go and
// where the next keys are meant for: a key on the clicked button would press it again, and two
// Enters on "&Zapri" would end the program.
void TFSql::BitBtn2Click() {
    MSql->setFocus();
    TakeEditorText();
    if (D->DB.Production() &&
        !ConfirmProductionRun("stavke", RiskyStatements(Iq.SQL.Text(), D->DB.Dialect())))
        return;
    RunIntoHistory([this] { Iq.LoggedExecSQL(); });
    ShowInfo("Število spremenjenih vrstic: " + std::to_string(Iq.RowsAffected()));
}

void TFSql::BitBtn3Click() {
    MSql->setFocus();
    TakeEditorText();
    if (D->DB.Production() && !ConfirmProductionOpen())
        return;
    RunIntoHistory([this] { Iq.Open(); });
    PC->setCurrentIndex(1);
    DBGrid1->setFocus();
}

void TFSql::RunFileClick() {
    MSql->setFocus();
    if (ODZazeni.Execute())
        RunFile(ODZazeni.FileName.toStdString());
}

// A file is not read for the question: a dump may be larger than memory.
void TFSql::RunFile(const std::filesystem::path& file) {
    ConnectIfClosed();
    if (D->DB.Production() && !ConfirmProductionRun("datoteko " + file.string(), {}))
        return;
    TFileRun run;
    try {
        run = Iq.LoggedExecFile(file);
    } catch (const EScriptFileError& error) {
        OfferFailedPlace(error);
        return;
    }
    AddFileToHistory(file, run);
    ShowInfo("Število spremenjenih vrstic: " + std::to_string(Iq.RowsAffected()));
}

// A file too large for the editor is not offered.
void TFSql::OfferFailedPlace(const EScriptFileError& error) {
    std::error_code unreadable;
    const std::uintmax_t size = std::filesystem::file_size(error.File(), unreadable);
    if (error.Line() <= 0 || unreadable || size > MaxTextFileBytes) {
        ShowErrorBox(error.Message());
        return;
    }
    if (!AskAfterError(error.Message(), "Odprem datoteko v urejevalniku na mestu napake?"))
        return;
    TMemoFile text = ReadMemoFile(error.File());
    const std::size_t bytes = LineBytesBefore(text.Text, error.Line(), error.Column());
    LoadEditor(std::move(text));
    PC->setCurrentWidget(TSSql);
    PlaceMemoCursor(MSql, error.Line(), bytes);
    MSql->setFocus();
}

void TFSql::ChangeDatabase() {
    if (!EndOpenTransaction())
        return;
    Iq.Close();
    D->ConnectToAlias();
}

// The prompt's result is not looked at: a cancelled prompt leaves the current alias. After a
// loss that the driver could not mend, the open asks for the login of the same alias. The
// command connects before it asks anything, so a production alias is known as such.
void TFSql::ConnectIfClosed() {
    if (!D->DB.Connected() && !D->DB.AwaitsLogin())
        D->ConnectToAlias();
    if (!D->DB.Connected())
        D->DB.Open();
}

namespace {
// The lines with each break between them CR LF: each line but the last ends with CR.
TStrings WithCrLfBreaks(const TStrings& lines) {
    const std::string_view lineFeeds = lines.Text();
    std::string text;
    text.reserve(lineFeeds.size() + static_cast<std::size_t>(lines.Count()));
    for (std::size_t pos = 0, end = 0; pos <= lineFeeds.size(); pos = end + 1) {
        end = std::min(lineFeeds.find('\n', pos), lineFeeds.size());
        text.append(lineFeeds.substr(pos, end - pos));
        if (end < lineFeeds.size())
            text += "\r\n";
    }
    return TStrings::OfText(std::move(text));
}
} // namespace

void TFSql::TakeEditorText() {
    ConnectIfClosed();
    Iq.SQL.Clear();
    Iq.SQL.AddStrings(editorCrLf_ ? WithCrLfBreaks(MemoLines(MSql)) : MemoLines(MSql));
}

// The failure's position where the engine named one, else the start of the failed statement's
// line; the query's text is the editor's lines as TakeEditorText took them.
void TFSql::RunShowingFailure(const std::function<void()>& command) {
    try {
        command();
    } catch (const EDatabaseError& error) {
        const std::string& text = Iq.SQL.Text();
        const std::size_t position = error.Position();
        if (position <= text.size()) {
            const std::size_t lineEnd =
                position == 0 ? std::string::npos : text.rfind('\n', position - 1);
            const std::size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
            PlaceMemoCursor(MSql, LineAt(text, position), position - lineStart);
        } else if (error.Line() > 0) {
            PlaceMemoCursor(MSql, error.Line(), 0);
        }
        throw;
    }
}

// The history gets the editor's lines as TakeEditorText took them. Their text for the history
// is made on a thread of its own while the command runs: for a dump, that costs what the run of
// its data does. It is held meanwhile (two bytes a character), and a command that fails waits
// for it, a fraction of a second for the largest text.
void TFSql::RunIntoHistory(const std::function<void()>& command) {
    std::future<QString> block =
        std::async(std::launch::async, [this] { return MemoBlockText(Iq.SQL); });
    RunShowingFailure(command);
    AddHistoryBlock(block.get());
}

// One line for the whole file: "-- Zaženi datoteko: /pot/dump.sql (1.234.567 bajtov, 89 stavkov)".
void TFSql::AddFileToHistory(const std::filesystem::path& file, const TFileRun& run) {
    const QString line =
        QString("-- Zaženi datoteko: %1 (%2, %3)")
            .arg(QString::fromStdString(file.string()),
                 Counted(static_cast<long long>(run.Bytes), {"bajt", "bajta", "bajti", "bajtov"}),
                 Counted(run.Statements, {"stavek", "stavka", "stavki", "stavkov"}));
    AddHistoryBlock(MemoBlockText(TStrings{line.toStdString()}));
}

void TFSql::AddHistoryBlock(const QString& block) {
    if (!MemoIsEmpty(MStavki))
        AppendMemoLines(MStavki, TStrings{""});
    AppendMemoText(MStavki, block);
    ShowControl(MStavki);
    ShowControl(Splt);
    MStavki->moveCursor(QTextCursor::End); // the block just added comes into view
    MStavki->ensureCursorVisible();
}
