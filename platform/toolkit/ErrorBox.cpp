#include "ErrorBox.h"

#include "Application.h"
#include "MessageView.h"
#include "QuotedSql.h"
#include "ScreenPlacement.h"
#include "TextMetrics.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <functional>
#include <string_view>

namespace {
std::string_view LastLine(std::string_view text) {
    const std::size_t lineFeed = text.rfind('\n');
    return lineFeed == std::string_view::npos ? text : text.substr(lineFeed + 1);
}
} // namespace

std::string WithClosingPeriod(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.' &&
        !IsCaretLine(LastLine(message)))
        return message + '.';
    return message;
}

namespace {
// A message box whose text shows in a view of its own: whole, scrolling when the screen cannot
// hold it, and the box the user's to resize. The box's own label keeps the text, so text() reads
// it, but is hidden.
class TErrorBox : public QMessageBox {
public:
    explicit TErrorBox(const std::string& text)
        : QMessageBox(QMessageBox::Critical, QString::fromStdString(Application->Title),
                      QString::fromStdString(text), QMessageBox::NoButton, Application->Owner()) {
        setObjectName("ErrorBox");
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        ShowTextIn(new TMessageView(text, this));
        AddCopy();
    }

protected:
    // The message box fixes its size to its layout's least as it shows; the view's whole text
    // sets it instead, within the screen.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        layout()->activate();
        setMinimumSize(layout()->totalMinimumSize());
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(WithinScreen(layout()->totalSizeHint()));
    }

    // The message box fixes its size again on each layout request; the layout is ours, so such a
    // request skips the message box's own handling on purpose.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            return QDialog::event(event); // NOLINT(bugprone-parent-virtual-call)
        return QMessageBox::event(event);
    }

private:
    void ShowTextIn(TMessageView* view) {
        auto* label = findChild<QLabel*>("qt_msgbox_label");
        auto* grid = static_cast<QGridLayout*>(layout());
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        label->hide();
        grid->addWidget(view, row, column, rows, columns);
        grid->setRowStretch(row, 1);
        view_ = view;
    }

    // Ctrl+C and the view's menu copy the whole message, as plain text.
    void AddCopy() {
        auto* copy = new QAction("Kopiraj", this);
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(copy, &QAction::triggered, this,
                [this] { QGuiApplication::clipboard()->setText(text()); });
        addAction(copy);
        view_->setContextMenuPolicy(Qt::ActionsContextMenu);
        view_->addAction(copy);
    }

    // A box taller than the screen gives the view a scroll bar, and the width it takes.
    QSize WithinScreen(QSize size) const {
        const QSize room = ScreenRoom(this);
        if (size.height() > room.height())
            size.rwidth() += view_->verticalScrollBar()->sizeHint().width();
        return size.boundedTo(room);
    }

    TMessageView* view_ = nullptr;
};

// Qt sizes the box by its contents; the button row spans the box, so its minimum widens it.
void KeepCaptionWhole(QMessageBox& box) {
    const QMargins margins = box.layout()->contentsMargins();
    box.findChild<QDialogButtonBox*>()->setMinimumWidth(CaptionWidth(box.windowTitle()) -
                                                        margins.left() - margins.right());
}

// The error box with the buttons `prepare` adds; what it was closed with.
QAbstractButton* ExecErrorBox(const std::string& text,
                              const std::function<void(QMessageBox&)>& prepare) {
    TErrorBox box(text);
    prepare(box);
    KeepCaptionWhole(box);
    CentreOnScreen(&box);
    box.exec();
    return box.clickedButton();
}
} // namespace

void ShowErrorBox(const std::string& message) {
    ExecErrorBox(WithClosingPeriod(message),
                 [](QMessageBox& box) { box.setStandardButtons(QMessageBox::Ok); });
}

bool AskAfterError(const std::string& message, const std::string& question) {
    QAbstractButton* yes = nullptr;
    QAbstractButton* clicked =
        ExecErrorBox(WithClosingPeriod(message) + "\n\n" + question, [&](QMessageBox& box) {
            yes = box.addButton("&Da", QMessageBox::YesRole);
            box.setDefaultButton(box.addButton("&Ne", QMessageBox::NoRole));
        });
    return clicked == yes;
}
