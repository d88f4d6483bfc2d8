#include "DBGrid.h"

#include "ColumnWidths.h"
#include "CsvFile.h"
#include "DataSetModel.h"
#include "EventHandler.h"
#include "Exception.h"
#include "GridDelegate.h"
#include "Query.h"
#include "SaveCsvDialog.h"
#include "SelectionText.h"
#include "ValueDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>

#include <utility>

namespace {
// A grid's header, sized by one section. Qt measures up to 200 sections, shaping each one's text,
// again after every change of rows or columns. Row numbers widen only with their count of
// digits, and titles share one font, so the size follows that count, or the most lines in one
// title, and is measured again only when that changes or the font or style does.
class TGridHeader : public QHeaderView {
public:
    TGridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        // As the table view's own headers are: a click selects the row or column.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override {
        if (count() == 0)
            return QHeaderView::sizeHint();
        const auto [shape, section] = Widest();
        if (shape != measuredShape_) {
            measured_ = sectionSizeFromContents(section);
            measuredShape_ = shape;
        }
        return measured_;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measuredShape_ = -1;
        QHeaderView::changeEvent(event);
    }

private:
    // What the size depends on, and the section that shows it.
    std::pair<int, int> Widest() const {
        if (orientation() == Qt::Vertical)
            return {static_cast<int>(QString::number(count()).size()), count() - 1};
        std::pair<int, int> widest{0, 0};
        for (int section = 0; section < count(); ++section) {
            const auto lines = model()->headerData(section, orientation()).toString().count('\n');
            if (lines > widest.first)
                widest = {static_cast<int>(lines), section};
        }
        return widest;
    }

    mutable int measuredShape_ = -1;
    mutable QSize measured_;
};
} // namespace

TDBGrid::TDBGrid(QWidget* parent, TDataSource* source)
    : QTableView(parent), model_(new TDataSetModel(source, this)),
      delegate_(new TGridDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    AddCommand("Copy", "Kopiraj", QKeySequence::Copy, [this] { CopySelection(false); });
    AddCommand("CopyWithNames", "Kopiraj z imeni stolpcev",
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { CopySelection(true); });
    AddCommand("SelectAll", "Izberi vse", QKeySequence::SelectAll, [this] { selectAll(); });
    AddCommand("SaveAsCsv", "Shrani kot CSV ...", {}, [this] { AskAndSaveAsCsv(); });

    // A selection of all rows takes in the rows read later; a new result starts unselected.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (allSelected_)
                    selectAll();
                WidenColumns(first, last + 1);
            });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!sizing_)
            userSized_.insert(column);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { allSelected_ = false; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        allSelected_ = false;
        userSized_.clear();
        fitRows_ = model_->rowCount();
        if (isVisible())
            FitColumnsSoon();
    });
    // Dropped at the end of the scroll bar, the view goes to the end of the result, not of
    // the rows read so far.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int position) { draggedToEnd_ = position == verticalScrollBar()->maximum(); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, Handled([this] {
                if (!std::exchange(draggedToEnd_, false))
                    return;
                ReadRest("");
                scrollToBottom();
            }));

    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowValue(index); });

    notice_ = new QLabel(this);
    notice_->setObjectName("Notice");
    notice_->setAutoFillBackground(true);
    notice_->setBackgroundRole(QPalette::ToolTipBase);
    notice_->setForegroundRole(QPalette::ToolTipText);
    notice_->setMargin(2);
    notice_->hide();
    model_->AddReadingListener([this] { ShowNotice(); });
}

void TDBGrid::ShowNotice() {
    notice_->setVisible(model_->Truncated());
    if (!model_->Truncated())
        return;
    notice_->setText(QString("Prikazanih je prvih %1 vrstic rezultata, ki ima še več vrstic; "
                             "več jih pomnilnik ne sprejme.")
                         .arg(model_->rowCount()));
    PlaceNotice();
}

void TDBGrid::PlaceNotice() {
    const QRect area = viewport()->geometry();
    const int height = notice_->sizeHint().height();
    notice_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    notice_->raise();
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (notice_->isVisible())
        PlaceNotice();
}

void TDBGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (fitRows_ > 0)
        FitColumnsSoon();
}

void TDBGrid::FitColumnsSoon() {
    // Once the open is over, so measuring texts never delays the rows, and only when shown, as
    // a hidden grid has no width of its own yet.
    QMetaObject::invokeMethod(
        this, [this] { FitColumnsNow(); }, Qt::QueuedConnection);
}

void TDBGrid::FitColumnsNow() {
    if (const int rows = std::exchange(fitRows_, 0); rows > 0)
        SizeColumns([&] { FitColumns(*this, rows); });
}

void TDBGrid::WidenColumns(int first, int end) {
    if (fitRows_ > 0 && !isVisible()) {
        fitRows_ = end; // fitted with the first block when shown
        return;
    }
    FitColumnsNow();
    SizeColumns([&] {
        for (int column = 0; column < model_->columnCount(); ++column)
            if (!userSized_.contains(column))
                WidenNumberColumn(*this, column, first, end);
    });
}

void TDBGrid::SizeColumns(const std::function<void()>& sizing) {
    const auto done = qScopeGuard([this] { sizing_ = false; });
    sizing_ = true;
    sizing();
}

QString TDBGrid::ShownText(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_->ShownText(option, index);
}

void TDBGrid::AddCommand(const QString& name, const QString& text, const QKeySequence& keys,
                         std::function<void()> command) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, Handled(std::move(command)));
    addAction(action);
}

void TDBGrid::ReadRest(const std::string& undone) {
    try {
        model_->FetchAll();
    } catch (const std::exception& error) {
        throw Exception("The result could not be read to its end" +
                        (undone.empty() ? "" : ", so " + undone) + ": " + error.what());
    }
}

void TDBGrid::ReadWhole(const std::string& undone) {
    ReadRest(undone);
    if (model_->Truncated())
        throw Exception("The result goes on past the " + std::to_string(model_->rowCount()) +
                        " rows that its memory limit lets the grid hold, so " + undone +
                        "; raise the alias's RESULT MEMORY MB, or narrow the query");
}

void TDBGrid::CopySelection(bool withNames) {
    if (allSelected_)
        ReadWhole("nothing was copied");
    const TQuery* query = model_->ActiveQuery();
    if (!query)
        return;
    const std::string text = SelectionText(selectionModel()->selection(), *query, withNames);
    QApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TDBGrid::selectAll() {
    QTableView::selectAll();
    allSelected_ = true;
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    // A command's key comes here when the window was not active for its shortcut; it still
    // belongs to the command, not to the view's own copy of the current cell.
    for (QAction* action : actions())
        if (!action->shortcut().isEmpty() &&
            action->shortcut() == QKeySequence(event->keyCombination())) {
            action->trigger();
            return;
        }
    // The keypad's Enter comes with the keypad's modifier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ShowValue(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::ShowValue(const QModelIndex& index) {
    const TQuery* query = model_->ActiveQuery();
    if (!query || !index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    TValueDialog dialog(window(), query->Fields()[static_cast<std::size_t>(column)].Name, row,
                        query->Rows().Cell(row, column));
    dialog.ShowModal();
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveEnd && modifiers & Qt::ControlModifier)
        RunHandler([this] { ReadRest(""); });
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    // Shift+Ctrl+Home and Shift+Ctrl+End select to the first or last cell, as in spreadsheets;
    // Qt's views let Ctrl move the current cell only, whatever Shift says.
    const auto* key =
        event && event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event) : nullptr;
    const auto both = Qt::ControlModifier | Qt::ShiftModifier;
    if (key && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
        (key->modifiers() & both) == both) {
        const QKeyEvent shifted(QEvent::KeyPress, key->key(),
                                key->modifiers() & ~Qt::ControlModifier);
        return QTableView::selectionCommand(index, &shifted);
    }
    return QTableView::selectionCommand(index, event);
}

void TDBGrid::SaveAsCsv(const std::string& path) {
    ReadWhole("nothing was saved");
    const TQuery* query = model_->ActiveQuery();
    if (!query)
        throw Exception("There is no result to save: open a query first");
    SaveCsvFile(path, query->Fields(), query->Rows());
}

void TDBGrid::AskAndSaveAsCsv() {
    if (!model_->ActiveQuery())
        throw Exception("There is no result to save: open a query first");
    const QString path = AskCsvFileName(this);
    if (!path.isEmpty())
        SaveAsCsv(path.toStdString());
}
