/*
 * Builds the bar, wires its buttons and the window's keys to Find, and searches one target memo.
 * FollowFocus keeps that target at the listed memo focused last, so typing in the bar does not
 * change it. Find searches from the memo's cursor, then once more from the opposite end, and shows
 * the notice only when both tries fail.
 */
#include "FindBar.h"

#include "Button.h"
#include "EventHandler.h"
#include "PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

// At least one memo is needed: the first is the target until another gets the focus. It is read
// from memos_, as the parameter has been moved from, so memos_ must stay declared before target_.
TFindBar::TFindBar(QWidget* window, std::vector<QPlainTextEdit*> memos)
    : QWidget(window), memos_(std::move(memos)), target_(memos_.front()) {
    setObjectName("FindBar");
    Caption = new QLabel("Najdi", this);
    FindText = new QLineEdit(this);
    FindText->setObjectName("FindText");
    Caption->setBuddy(FindText);
    FindNext = new TButton("Naprej", this);
    FindNext->setObjectName("FindNext");
    FindPrevious = new TButton("Nazaj", this);
    FindPrevious->setObjectName("FindPrevious");
    MatchCase = new QCheckBox("Razlikuj velike in male črke", this);
    MatchCase->setObjectName("MatchCase");
    NotFound = new QLabel("Ni najdeno", this);
    NotFound->setObjectName("NotFound");
    NotFound->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (QWidget* part : std::initializer_list<QWidget*>{Caption, FindText, FindNext, FindPrevious,
                                                         MatchCase, NotFound})
        layout->addWidget(part);
    layout->addStretch();
    hide();

    connect(FindText, &QLineEdit::returnPressed, this, Handled([this] { Find({}); }));
    // A changed text makes the old "not found" answer stale.
    connect(FindText, &QLineEdit::textEdited, NotFound, &QWidget::hide);
    connect(FindNext, &QPushButton::clicked, this, Handled([this] { Find({}); }));
    connect(FindPrevious, &QPushButton::clicked, this,
            Handled([this] { Find(QTextDocument::FindBackward); }));
    connect(new QShortcut(QKeySequence::Find, window), &QShortcut::activated, this,
            Handled([this] { Open(); }));
    // These belong to the window, so they search again even while the bar is hidden.
    AddKey(window, Qt::Key_F3, {});
    AddKey(window, Qt::SHIFT | Qt::Key_F3, QTextDocument::FindBackward);
    // On the bar itself, so Esc means something only while the bar shows.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            Handled([this] { Close(); }));
    followFocus_ = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

// The focus moves while the window's controls are freed, after this bar is no longer one.
TFindBar::~TFindBar() {
    disconnect(followFocus_);
}

void TFindBar::AddKey(QWidget* window, const QKeySequence& key,
                      QTextDocument::FindFlags direction) {
    connect(new QShortcut(key, window), &QShortcut::activated, this,
            Handled([this, direction] { Find(direction); }));
}

void TFindBar::FollowFocus(QWidget* now) {
    for (QPlainTextEdit* memo : memos_)
        if (now == memo)
            target_ = memo;
}

void TFindBar::Open() {
    ShowControl(this);
    FindText->setFocus();
    FindText->selectAll();
}

void TFindBar::Close() {
    hide();
    NotFound->hide();
    target_->setFocus();
}

void TFindBar::Find(QTextDocument::FindFlags direction) {
    const QString text = FindText->text();
    if (text.isEmpty()) {
        Open();
        return;
    }
    ShowControl(this);
    QTextDocument::FindFlags flags = direction;
    if (MatchCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    // Kept because the second try moves the cursor.
    const QTextCursor before = target_->textCursor();
    bool found = target_->find(text, flags);
    if (!found) {
        QTextCursor end = before;
        // Wraps round: in "abc abc" with the second "abc" selected, a forward search fails,
        // restarts at 0 and selects the first. A lone match already selected is found again this
        // way.
        end.movePosition(direction.testFlag(QTextDocument::FindBackward) ? QTextCursor::End
                                                                         : QTextCursor::Start);
        target_->setTextCursor(end);
        found = target_->find(text, flags);
        if (!found)
            target_->setTextCursor(before);
    }
    NotFound->setVisible(!found);
}
