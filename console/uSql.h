#pragma once
#include "DataSource.h"
#include "LangQuery.h"
#include "OpenDialog.h"
#include "ServerMessages.h"

#include <QWidget>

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

    void FormShow();
    void FormClose();
    void FormDestroy();
    void Button1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // "Zamenjaj bazo" (a click on LBaza, Ctrl+Shift+B): the open result closes, then the
    // connection module asks for another alias.
    void ChangeDatabase();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateButtonBar();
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
    // What both run commands do before they run: connect when closed, then the editor's text
    // to Iq.
    void TakeEditorText();
    // Runs the command on the editor's text; where it fails, the editor's cursor goes to the
    // place of the failure, so the user can mend the text there, and the failure goes on.
    void RunShowingFailure(const std::function<void()>& command);
    // What both run commands do once the text ran: the text as a block of the history pane,
    // shown, with the "Query" page in front.
    void AddToHistory();
    bool shown_ = false;
    int unseen_ = 0;
};

extern TFSql* FSql;
