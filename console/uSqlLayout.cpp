/*
 * Builds the console window in code, lays it out and takes it down again. The constructor connects
 * the query to the data source, then makes the pages, the button bar and last the tab order, which
 * needs the controls of both. Later resizes of the bar come in through eventFilter to
 * FitButtonBar, which moves the buttons and has the database's place fitted anew. The click
 * handlers lead to the commands; the destructor undoes the links that reach outside the window.
 */
#include "uSql.h"

#include "Button.h"
#include "ButtonKeys.h"
#include "ClickLabel.h"
#include "DBGrid.h"
#include "Data.h"
#include "EventHandler.h"
#include "FindBar.h"
#include "Memo.h"
#include "PageControl.h"
#include "Pictures.h"
#include "ResultSummary.h"
#include "Splitter.h"
#include "SqlHighlighter.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// A size in pixels does not follow the screen's DPI setting, so the captions keep their proportion
// to the bar's fixed 75 by 25 buttons.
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

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new TMemo(parent);
    memo->setObjectName(name);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus on instead of entering a tab character, which the chain made in
    // SetTabOrder relies on.
    memo->setTabChangesFocus(true);
    return memo;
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
    // Has to follow resize, because rect() gives the size just set. On a 1920 by 1080 screen at
    // the origin the centres are (959, 539) and (242, 207), so the window goes to (717, 332).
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
    // The stretch of 1 gives the pages all spare height; the bar below keeps its fixed 33 pixels.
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
    // Both callbacks hold this window, so they are taken off the database before the window is
    // gone; a later change or message would otherwise call into a destroyed object.
    if (D) {
        D->DB.OnChange = nullptr;
        D->DB.OnMessages = nullptr;
    }
    // The pointer is cleared only while it still names this window, so one set since by another
    // window stays.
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
    // The window context lets the keys work wherever in the window the focus is.
    change->setContext(Qt::WindowShortcut);
    connect(change, &QShortcut::activated, this, Handled([this] { ChangeDatabase(); }));
    BitBtn2 = MakeButton(Panel2, "BitBtn2", "Start", 225, 4);
    BitBtn3 = MakeButton(Panel2, "BitBtn3", "Open", 305, 4);
    BitBtn1 = MakeButton(Panel2, "BitBtn1", "&Zapri", 385, 3);
    // The bar holds its buttons whatever the window's size: the window can shrink no further.
    Panel2->setMinimumWidth(BitBtn1->geometry().right() + 1 + Button1->x());
    // Installed once the buttons and LBaza exist, since the resizes it catches make FitButtonBar
    // move them.
    Panel2->installEventFilter(this);
    BitBtn2->setIcon(RunGlyph());
    BitBtn3->setIcon(RunGlyph());
    BitBtn1->setIcon(CloseGlyph());
    SetButtonKeys(BitBtn2, {Qt::Key_F9}, "F9");
    // Qt tells the main Enter key (Key_Return) from the keypad's (Key_Enter), so Ctrl+Enter needs
    // both.
    SetButtonKeys(BitBtn3, {Qt::Key_F5, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
                  "F5, Ctrl+Enter");
    connect(Button1, &QPushButton::clicked, this, Handled([this] { Button1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Handled([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Handled([this] { BitBtn3Click(); }));
    // close() sends a close event, so this button goes through closeEvent just as the window's
    // close box does.
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

// At the window's designed width the bar ends 15 pixels right of "&Zapri"; the three buttons
// keep that distance from its end, and the place takes the room left between them and the file
// menu, so a wider window shows more of it.
void TFSql::FitButtonBar() {
    constexpr int kEndGap = 15;
    constexpr int kStep = 80; // from one button to the next
    // The moves run from right to left, each button placed from the one before it. A bar 475 wide
    // puts BitBtn1 at 475 - 15 - 75 = 385, BitBtn3 at 305 and BitBtn2 at 225, and LBaza, starting
    // at 100, gets 225 - 6 - 100 = 119 pixels, the figures CreateButtonBar starts with.
    BitBtn1->move(Panel2->width() - kEndGap - BitBtn1->width(), BitBtn1->y());
    BitBtn3->move(BitBtn1->x() - kStep, BitBtn3->y());
    BitBtn2->move(BitBtn3->x() - kStep, BitBtn2->y());
    LBaza->resize(BitBtn2->x() - 6 - LBaza->x(), LBaza->height());
    // The shown text was cut to the old width, so it is fitted again; without the data module
    // there is no place to show.
    if (D)
        ShowPlace();
}

bool TFSql::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel2 && event->type() == QEvent::Resize)
        RunHandler([this] { FitButtonBar(); });
    // The event is passed on after the buttons are moved, so the panel still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

void TFSql::CreateFileMenu() {
    BDatoteka = new TButton(QString(), Panel2);
    BDatoteka->setObjectName("BDatoteka");
    // Button1 ends at 5 + 75 = 80, so one pixel parts the two; this one ends at 97, short of LBaza
    // at 100.
    BDatoteka->setGeometry(81, 4, 16, 25);
    BDatoteka->setToolTip("Zaženi datoteko ... (Shift+F9)");
    auto* menu = new QMenu(BDatoteka);
    QAction* run = menu->addAction("Zaženi datoteko ...");
    run->setShortcut(Qt::SHIFT | Qt::Key_F9);
    run->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window as well as to the menu, so Shift+F9 works while the menu is
    // closed.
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
    // A default dialect serves until FollowDatabase sets the connection's own.
    MSqlHighlighter = new TSqlHighlighter(MSql, TSqlDialect{});
    // A text that takes the place of the whole of the editor's is typed anew: its lines end as
    // typed.
    connect(MSql->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) {
                // characterCount includes the document's closing paragraph mark, hence the - 1.
                // Pasting "SELECT 1" over everything adds 8 at position 0 to a count of 9, and 8
                // >= 8 clears the flag; one letter typed in front of that text adds 1 and keeps
                // it. Loading a file replaces the whole text too, so the flag for its CR LF has to
                // be set after the text is in.
                const QTextDocument* document = MSql->document();
                if (position == 0 && added >= document->characterCount() - 1)
                    editorCrLf_ = false;
            });
    MStavki = MakeMemo(TSSql, "MStavki");
    MStavki->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MStavki->setBackgroundRole(QPalette::Button);
    QPalette history = MStavki->palette();
    // A text edit paints its text area in the Base colour, so that is what must change for the
    // history to look grey like the bar.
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
    // The splitter and the history start hidden, which leaves the whole page to the editor.
    Splt->hide();
    MStavki->hide();
    PC->addTab(TSSql, "Query");

    TSData = new QWidget;
    TSData->setObjectName("TSData");
    DBGrid1 = new TDBGrid(TSData, &DataSource1);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->horizontalHeader()->setFont(WindowFont());
    // The summary reads the grid's model, so the grid has to be made first.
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
    // Connected only after the pages are added: the first addTab already changes the current page,
    // and MarkUnseen needs TSSporocila and its tab. Adding 0 clears the count when the messages
    // page comes to the front and leaves it as it was on a switch between the others.
    connect(PC, &QTabWidget::currentChanged, this, [this] { MarkUnseen(0); });
    PC->setCurrentIndex(0);
    SetPageKeys(PC);
}

// Each call puts its second control right after its first, so the pairs must be made in chain
// order: the bar from "&Zapri" through "Start", "Open" and "Odpri..." to the file menu, then the
// tabs, the editor and the history.
void TFSql::SetTabOrder() {
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, Button1);
    setTabOrder(Button1, BDatoteka);
    setTabOrder(BDatoteka, PC);
    setTabOrder(PC, MSql);
    setTabOrder(MSql, MStavki);
}
