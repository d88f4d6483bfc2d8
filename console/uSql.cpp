#include "uSql.h"

#include "Button.h"
#include "ButtonKeys.h"
#include "ClickLabel.h"
#include "DBGrid.h"
#include "Data.h"
#include "ErrorBox.h"
#include "EventHandler.h"
#include "FindBar.h"
#include "Memo.h"
#include "MemoFile.h"
#include "MemoLines.h"
#include "PageControl.h"
#include "Pictures.h"
#include "ResultSummary.h"
#include "SloDial3.h"
#include "SlovenianCount.h"
#include "Splitter.h"
#include "SqlHighlighter.h"
#include "StatementError.h"
#include "TextFileReader.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <future>

TFSql* FSql = nullptr;

namespace {
QFont WindowFont() {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    return font;
}

TButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* button = new TButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    return button;
}

// The alias, where a server connection leads and whether it can only read: "ALIAS
// host:port/database, samo za branje".
QString PlaceText(const std::string& alias, const TConnectionPlace& place) {
    QString text = QString::fromStdString(alias);
    if (!place.Server.empty())
        text += "  " + QString::fromStdString(place.Server);
    if (place.ReadOnly)
        text += ", samo za branje";
    return text;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new TMemo(parent);
    memo->setObjectName(name);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setTabChangesFocus(true);
    return memo;
}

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

TFSql::TFSql(QWidget* owner) : QWidget(owner), OD(this), ODZazeni(this) {
    FSql = this;
    setObjectName("FSql");
    setWindowTitle("Podatkovna baza");
    setWindowIcon(LightningBoltIcon());
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(485, 416);
    move(QGuiApplication::primaryScreen()->geometry().center() - rect().center());

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(0);

    Iq.Name = "Iq";
    Iq.DataType = dtStandardSQL;
    DataSource1.SetDataSet(&Iq);
    CreatePages();
    CreateButtonBar();
    inner->addWidget(PC, 1);
    inner->addWidget(Panel2);
    OD.Title = "Odpri sql stavke";
    OD.Filter = "Sql datoteke|*.sql|Vse datoteke|*.*";
    OD.DefaultExt = "SQL";
    ODZazeni.Title = "Zaženi datoteko";
    ODZazeni.Filter = OD.Filter;
    ODZazeni.DefaultExt = OD.DefaultExt;
    SetTabOrder();
}

TFSql::~TFSql() {
    FormDestroy();
    // The controls go before the components they show: closing the window hides the grid, and a
    // hidden grid still asks its data source, which the members' destruction would leave dangling.
    delete Panel1;
    if (D) {
        D->DB.OnChange = nullptr;
        D->DB.OnMessages = nullptr;
    }
    if (FSql == this)
        FSql = nullptr;
}

void TFSql::CreateButtonBar() {
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(33);
    Button1 = MakeButton(Panel2, "Button1", "Odpri...", 5, 4);
    CreateFileMenu();
    // The free part of the bar, between "Odpri..." and "Start", says which database a command
    // will change.
    LBaza = new TClickLabel(Panel2);
    LBaza->setObjectName("LBaza");
    LBaza->setGeometry(100, 4, 119, 25);
    LBaza->OnClick = [this] { ChangeDatabase(); };
    auto* change = new QShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_B, this);
    change->setContext(Qt::WindowShortcut);
    connect(change, &QShortcut::activated, this, Handled([this] { ChangeDatabase(); }));
    BitBtn2 = MakeButton(Panel2, "BitBtn2", "Start", 225, 4);
    BitBtn3 = MakeButton(Panel2, "BitBtn3", "Open", 305, 4);
    BitBtn1 = MakeButton(Panel2, "BitBtn1", "&Zapri", 385, 3);
    // The bar holds its buttons whatever the window's size: the window can shrink no further.
    Panel2->setMinimumWidth(BitBtn1->geometry().right() + 1 + Button1->x());
    BitBtn2->setIcon(RunGlyph());
    BitBtn3->setIcon(RunGlyph());
    BitBtn1->setIcon(CloseGlyph());
    SetButtonKeys(BitBtn2, {Qt::Key_F9}, "F9");
    SetButtonKeys(BitBtn3, {Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
                  "F5, Ctrl+Enter");
    connect(Button1, &QPushButton::clicked, this, Handled([this] { Button1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Handled([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Handled([this] { BitBtn3Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

void TFSql::CreateFileMenu() {
    BDatoteka = new TButton(QString(), Panel2);
    BDatoteka->setObjectName("BDatoteka");
    BDatoteka->setGeometry(81, 4, 16, 25);
    BDatoteka->setToolTip("Zaženi datoteko ... (Shift+F9)");
    auto* menu = new QMenu(BDatoteka);
    QAction* run = menu->addAction("Zaženi datoteko ...");
    run->setShortcut(Qt::SHIFT | Qt::Key_F9);
    run->setShortcutContext(Qt::WindowShortcut);
    addAction(run);
    connect(run, &QAction::triggered, this, Handled([this] { RunFileClick(); }));
    BDatoteka->setMenu(menu);
}

void TFSql::CreatePages() {
    PC = new QTabWidget(Panel1);
    PC->setObjectName("PC");
    PC->setTabPosition(QTabWidget::South);

    TSSql = new QWidget;
    TSSql->setObjectName("TSSql");
    MSql = MakeMemo(TSSql, "MSql");
    MSql->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSql->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSqlHighlighter = new TSqlHighlighter(MSql, TSqlDialect{});
    MStavki = MakeMemo(TSSql, "MStavki");
    MStavki->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MStavki->setBackgroundRole(QPalette::Button);
    QPalette history = MStavki->palette();
    history.setColor(QPalette::Base, history.color(QPalette::Button));
    MStavki->setPalette(history);
    MStavki->setFixedHeight(71);
    Splt = new TSplitter(TSSql, MSql, MStavki);
    Splt->setObjectName("Splt");
    FindBar = new TFindBar(this, {MSql, MStavki});
    auto* layout = new QVBoxLayout(TSSql);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FindBar);
    layout->addWidget(MSql, 1);
    layout->addWidget(Splt);
    layout->addWidget(MStavki);
    Splt->hide();
    MStavki->hide();
    PC->addTab(TSSql, "Query");

    TSData = new QWidget;
    TSData->setObjectName("TSData");
    DBGrid1 = new TDBGrid(TSData, &DataSource1);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->horizontalHeader()->setFont(WindowFont());
    LRezultat = new TResultSummary(TSData, DBGrid1->Model());
    auto* dataLayout = new QVBoxLayout(TSData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addWidget(DBGrid1);
    dataLayout->addWidget(LRezultat);
    PC->addTab(TSData, "Rezultat");

    TSSporocila = new QWidget;
    TSSporocila->setObjectName("TSSporocila");
    MSporocila = MakeMemo(TSSporocila, "MSporocila");
    MSporocila->setReadOnly(true);
    auto* messagesLayout = new QVBoxLayout(TSSporocila);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    messagesLayout->addWidget(MSporocila);
    PC->addTab(TSSporocila, "Sporočila");
    connect(PC, &QTabWidget::currentChanged, this, [this] { MarkUnseen(0); });
    PC->setCurrentIndex(0);
    SetPageKeys(PC);
}

void TFSql::SetTabOrder() {
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, Button1);
    setTabOrder(Button1, BDatoteka);
    setTabOrder(BDatoteka, PC);
    setTabOrder(PC, MSql);
    setTabOrder(MSql, MStavki);
}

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

void TFSql::closeEvent(QCloseEvent* event) {
    RunHandler([this] { FormClose(); });
    event->accept();
}

void TFSql::FormShow() {
    Iq.SetDatabaseName(D->DB.DatabaseName());
}

void TFSql::FollowDatabase() {
    TDatabase& db = D->DB;
    db.OnChange = [this, &db] {
        MSqlHighlighter->SetDialect(db.Dialect());
        ShowPlace();
    };
    db.OnMessages = [this](const std::vector<TServerMessage>& messages) { ShowMessages(messages); };
    db.OnChange();
}

// Nothing shows while not connected; a text wider than the free part shows whole in its tip.
void TFSql::ShowPlace() {
    const TDatabase& db = D->DB;
    const QString text = db.Connected() ? PlaceText(db.AliasName(), db.Place()) : QString();
    LBaza->setText(LBaza->fontMetrics().elidedText(text, Qt::ElideRight, LBaza->width()));
    LBaza->setToolTip(text.isEmpty() ? text : text + "\nZamenjaj bazo: klik ali Ctrl+Shift+B");
}

// Each message on a line of its own: "14:02:07  stavek 3  NOTICE:  …", newest last.
void TFSql::ShowMessages(const std::vector<TServerMessage>& messages) {
    for (const TServerMessage& message : messages) {
        QString line = QDateTime::fromSecsSinceEpoch(message.Time).toString("HH:mm:ss");
        if (message.Statement > 0)
            line += "  stavek " + QString::number(message.Statement);
        MSporocila->appendPlainText(line + "  " + QString::fromStdString(message.Text));
    }
    MarkUnseen(static_cast<int>(messages.size()));
}

void TFSql::MarkUnseen(int more) {
    const int page = PC->indexOf(TSSporocila);
    unseen_ = PC->currentIndex() == page ? 0 : unseen_ + more;
    PC->setTabText(page, unseen_ > 0 ? QString("Sporočila (%1)").arg(unseen_) : "Sporočila");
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
    RunIntoHistory([this] { Iq.LoggedExecSQL(); });
    ShowInfo("Število spremenjenih vrstic: " + std::to_string(Iq.RowsAffected()));
}

void TFSql::BitBtn3Click() {
    MSql->setFocus();
    TakeEditorText();
    RunIntoHistory([this] { Iq.Open(); });
    PC->setCurrentIndex(1);
    DBGrid1->setFocus();
}

void TFSql::RunFileClick() {
    MSql->setFocus();
    if (ODZazeni.Execute())
        RunFile(ODZazeni.FileName.toStdString());
}

void TFSql::RunFile(const std::filesystem::path& file) {
    ConnectIfClosed();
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
    Iq.Close();
    D->ConnectToAlias();
}

// The prompt's result is not looked at: a cancelled prompt leaves the current alias to the query.
// After a loss that the driver could not mend, the query's open asks for the login of the same
// alias.
void TFSql::ConnectIfClosed() {
    if (!D->DB.Connected() && !D->DB.AwaitsLogin())
        D->ConnectToAlias();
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
