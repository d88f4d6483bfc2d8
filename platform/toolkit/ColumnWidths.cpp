#include "ColumnWidths.h"

#include "DataSetModel.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <map>

namespace {
// As the header measures a section: its title in bold, which it takes when highlighted.
int TitleWidth(const QHeaderView& header, int column) {
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.section = column;
    option.text = header.model()->headerData(column, Qt::Horizontal).toString();
    QFont bold = header.font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, {}, &header).width();
}

// Shaping a text costs microseconds, a block holds thousands: only a column's longest texts are
// measured, as the widest is nearly always among them, and as the view draws them.
constexpr std::size_t kMeasured = 4;

// The widest of the rows first … end - 1.
int WidestCell(const QTableView& view, int column, int first, int end) {
    const QAbstractItemModel& model = *view.model();
    std::multimap<qsizetype, int, std::greater<>> longest; // text length, row
    for (int row = first; row < std::min(end, model.rowCount()); ++row) {
        const qsizetype length =
            model.index(row, column).data(TDataSetModel::TextLengthRole).value<qsizetype>();
        if (longest.size() == kMeasured && length <= longest.rbegin()->first)
            continue;
        longest.emplace(length, row);
        if (longest.size() > kMeasured)
            longest.erase(std::prev(longest.end()));
    }
    int widest = 0;
    for (const auto& [length, row] : longest)
        widest = std::max(widest, view.sizeHintForIndex(model.index(row, column)).width());
    return widest + (view.showGrid() ? 1 : 0);
}

int MaxWidth(const QTableView& view) {
    return std::max(view.horizontalHeader()->minimumSectionSize(), view.width() / 2);
}

bool IsNumber(const QTableView& view, int column, int row) {
    const QVariant alignment = view.model()->index(row, column).data(Qt::TextAlignmentRole);
    return (alignment.value<Qt::Alignment>() & Qt::AlignRight) != 0;
}
} // namespace

void FitColumns(QTableView& view, int rows) {
    QHeaderView* header = view.horizontalHeader();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const int width = std::max(TitleWidth(*header, column), WidestCell(view, column, 0, rows));
        header->resizeSection(column, std::min(width, MaxWidth(view)));
    }
}

void WidenNumberColumn(QTableView& view, int column, int first, int end) {
    if (first >= end || !IsNumber(view, column, first))
        return;
    QHeaderView* header = view.horizontalHeader();
    const int width = std::min(WidestCell(view, column, first, end), MaxWidth(view));
    if (width > header->sectionSize(column))
        header->resizeSection(column, width);
}
