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
// measured, as the widest is nearly always among them.
constexpr std::size_t kMeasured = 4;

int WidestText(const QAbstractItemModel& model, int column, const QFontMetrics& metrics) {
    std::multimap<qsizetype, QString, std::greater<>> longest;
    for (int row = 0; row < model.rowCount(); ++row) {
        QString text = model.index(row, column).data().toString();
        if (longest.size() == kMeasured && text.size() <= longest.rbegin()->first)
            continue;
        longest.emplace(text.size(), std::move(text));
        if (longest.size() > kMeasured)
            longest.erase(std::prev(longest.end()));
    }
    int widest = 0;
    for (const auto& [length, text] : longest)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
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
        const int width =
            std::max(TitleWidth(*header, column), WidestText(*model, column, metrics) + margin);
        header->resizeSection(column, std::min(width, widest));
    }
}
