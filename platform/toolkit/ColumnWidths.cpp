#include "ColumnWidths.h"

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

int WidestCell(const QTableView& view, int column, int rows) {
    const QAbstractItemModel& model = *view.model();
    std::multimap<qsizetype, int, std::greater<>> longest; // text length, row
    for (int row = 0; row < std::min(rows, model.rowCount()); ++row) {
        const qsizetype length = model.index(row, column).data().toString().size();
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
} // namespace

void FitColumns(QTableView& view, int rows) {
    QHeaderView* header = view.horizontalHeader();
    const int widest = std::max(header->minimumSectionSize(), view.width() / 2);
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const int width = std::max(TitleWidth(*header, column), WidestCell(view, column, rows));
        header->resizeSection(column, std::min(width, widest));
    }
}
