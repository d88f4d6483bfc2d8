#pragma once
#include "DataSource.h"
#include "LangQuery.h"
#include "MemoFile.h"
#include "OpenDialog.h"
#include "RiskyStatements.h"
#include "ServerMessages.h"

#include <QWidget>

#include <filesystem>
#include <functional>

class QFrame;
class TClickLabel;
class QPlainTextEdit;
class QTabWidget;
class TButton;
class TDBGrid;
class TFindBar;
class TResultSummary;
class TSplitter;
class TSqlHighlighter;

// The console window: SQL editor, statement history, result grid and the four buttons. The main
// window; it owns its controls, its query, the data source and the file dialog.
class TFSql : public QWidget {
public:
    explicit TFSql(QWidget* owner);
    ~TFSql() override;

    QFrame* Panel1;
    QFrame* Panel2;
    TButton* Button1;
    // Beside "Odpri...": its menu runs a file from the disk, not loaded into the editor.
    TButton* BDatoteka;
    TClickLabel* LBaza;
    TButton* BitBtn2;
    TButton* BitBtn3;
    TButton* BitBtn1;
    QTabWidget* PC;
    QWidget* TSSql;
    QPlainTextEdit* MSql;
    TSqlHighlighter* MSqlHighlighter;
    TFindBar* FindBar;
    TSplitter* Splt;
    QPlainTextEdit* MStavki;
    QWidget* TSData;
    TDBGrid* DBGrid1;
    TResultSummary* LRezultat;
    QWidget* TSSporocila;
    QPlainTextEdit* MSporocila;
    TLangQuery Iq;
    TDataSource DataSource1;
    TOpenDialog OD;
    TOpenDialog ODZazeni;

    void FormShow();
    void FormClose();
    void FormDestroy();
    void Button1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // "Zaženi datoteko ..." (Shift+F9): the chosen file is logged and run straight from the
    // disk, as Start runs the editor's text; the editor keeps its text. A failure names the
    // file's place and offers to open the file there.
    void RunFileClick();
    // The run of RunFileClick once the file is chosen.
    void RunFile(const std::filesystem::path& file);
    // "Zamenjaj bazo" (a click on LBaza, Ctrl+Shift+B): the open result closes, then the
    // connection module asks for another alias.
    void ChangeDatabase();
    // Before the window closes or the alias changes: with the session inside a transaction,
    // asks whether to commit it, roll it back, or stay (false).
    bool EndOpenTransaction();
    // Before "Start" or "Zaženi datoteko ..." logs anything on a PRODUCTION alias: asks once,
    // naming what runs (`what`: "stavke", "datoteko …"), the alias, its place and the risky
    // statements found in the text.
    bool ConfirmProductionRun(const std::string& what, const std::vector<TRiskyStatement>& risky);
    // The same before "Odpri" runs a text with more than the statement it opens, or a risky one.
    bool ConfirmProductionOpen();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateButtonBar();
    void CreateFileMenu();
    void FitButtonBar();
    void CreatePages();
    void SetTabOrder();
    // The editor colours SQL by the engine of the connection's alias, and the bar shows where
    // the connection leads, whenever either changes.
    void FollowDatabase();
    void ShowPlace();
    // The engine's notices and warnings join the "Sporočila" page; its caption counts those not
    // yet looked at.
    void ShowMessages(const std::vector<TServerMessage>& messages);
    void MarkUnseen(int more);
    // What every run command does first: connect when closed.
    void ConnectIfClosed();
    // What both run commands do before they run: connect when closed, then the editor's text
    // to Iq.
    void TakeEditorText();
    // "Odpri..." of a file the editor cannot hold unchanged (a line too long for it, bytes or
    // line ends it would change): the editor keeps its text, and the user may run the file from
    // the disk instead.
    void OfferRunInstead(const std::filesystem::path& file, const Exception& error);
    // Puts a file's text into the editor, which then gives it back with the file's line breaks.
    void LoadEditor(TMemoFile file);
    // Shows a failure of a file's run; where it names a place, offers to open the file in the
    // editor there.
    void OfferFailedPlace(const EScriptFileError& error);
    // Runs the command on the editor's text; where it fails, the editor's cursor goes to the
    // place of the failure, so the user can mend the text there, and the failure goes on.
    void RunShowingFailure(const std::function<void()>& command);
    // RunShowingFailure, and once the text ran, what both run commands then do: the text as a
    // block of the history pane, shown, with the "Query" page in front.
    void RunIntoHistory(const std::function<void()>& command);
    // A file's run as one line of the history pane: the file, its size and its statements.
    void AddFileToHistory(const std::filesystem::path& file, const TFileRun& run);
    void AddHistoryBlock(const QString& block);
    bool shown_ = false;
    int unseen_ = 0;
    // The editor's text is that of a file whose lines end by CR LF, edited or not.
    bool editorCrLf_ = false;
};

extern TFSql* FSql;
