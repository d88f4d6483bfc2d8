#include "DBGrid.h"

#include "DataSetModel.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include <map>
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
    : QTableView(parent), model_(new TDataSetModel(source, this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    notice_ = new QLabel(this);
    notice_->setObjectName("Notice");
    notice_->setAutoFillBackground(true);
    notice_->setBackgroundRole(QPalette::ToolTipBase);
    notice_->setForegroundRole(QPalette::ToolTipText);
    notice_->setMargin(2);
    notice_->hide();
    model_->OnReadingChange = [this] { ShowNotice(); };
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

QString TDBGrid::SelectionText() const {
    std::map<int, std::map<int, QString>> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        cells[index.row()][index.column()] = index.data(Qt::EditRole).toString();
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList values;
        for (const auto& [column, value] : columns)
            values << value;
        lines << values.join('\t');
    }
    return lines.join('\n');
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        return;
    }
    QTableView::keyPressEvent(event);
}
