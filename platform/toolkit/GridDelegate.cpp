#include "GridDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
const QStyle& StyleOf(const QStyleOptionViewItem& option) {
    return option.widget ? *option.widget->style() : *QApplication::style();
}

// The width the style gives the text, as it lays it out when it draws the cell.
int TextRoom(const QStyleOptionViewItem& option) {
    const QStyle& style = StyleOf(option);
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return style.subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget).width() -
           2 * margin;
}

bool Fits(const QStyleOptionViewItem& option) {
    return QFontMetricsF(option.font).horizontalAdvance(option.text) <= TextRoom(option);
}

bool IsNumber(const QStyleOptionViewItem& option) {
    return (option.displayAlignment & Qt::AlignRight) != 0;
}

// A number too wide for its column gives way to the mark: "###", or as many of its "#" as fit.
void MarkCutNumber(QStyleOptionViewItem& option) {
    if (!IsNumber(option) || Fits(option))
        return;
    const qreal mark = QFontMetricsF(option.font).horizontalAdvance(u'#');
    option.text = QString(std::clamp(static_cast<int>(TextRoom(option) / mark), 1, 3), u'#');
}
} // namespace

QString TGridDelegate::ShownText(QStyleOptionViewItem option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    MarkCutNumber(option);
    if (Fits(option))
        return option.text;
    return QFontMetrics(option.font)
        .elidedText(option.text, option.textElideMode, TextRoom(option));
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    MarkCutNumber(shown);
    StyleOf(shown).drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
}
