#pragma once
#include "DataSource.h"
#include "LangQuery.h"
#include "OpenDialog.h"

#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QTabWidget;
class TButton;
class TDBGrid;
class TFindBar;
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
    TLangQuery Iq;
    TDataSource DataSource1;
    TOpenDialog OD;

    void FormShow();
    void FormClose();
    void FormDestroy();
    void Button1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateButtonBar();
    void CreatePages();
    void SetTabOrder();
    // The editor colours SQL by the engine of the connection's alias, whenever that changes.
    void FollowDialect();
    // What both run commands do before they run: connect when closed, then the editor's text
    // to Iq.
    void TakeEditorText();
    // What both run commands do once the text ran: the text as a block of the history pane,
    // shown, with the "Query" page in front.
    void AddToHistory();
    bool shown_ = false;
};

extern TFSql* FSql;
