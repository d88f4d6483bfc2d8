#include "ColumnWidths.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>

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
} // namespace

void FitColumns(QTableView& view) {
    const QAbstractItemModel* model = view.model();
    QHeaderView* header = view.horizontalHeader();
    const QFontMetrics metrics(view.font());
    // The item delegate's margin on either side of a cell's text, and the grid line.
    const int margin =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
    const int widest = std::max(header->minimumSectionSize(), view.width() / 2);
    for (int column = 0; column < model->columnCount(); ++column) {
        int width = TitleWidth(*header, column);
        for (int row = 0; row < model->rowCount() && width < widest; ++row)
            width = std::max(
                width,
                metrics.horizontalAdvance(model->index(row, column).data().toString()) + margin);
        header->resizeSection(column, std::min(width, widest));
    }
}
