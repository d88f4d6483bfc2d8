#pragma once
#include <QStyledItemDelegate>

// Draws a grid's cells. A number (a right-aligned value) that does not fit its column shows
// "###" (fewer "#" in a column too narrow for three), as in spreadsheets, never a cut-off prefix
// that reads as another number; other texts are elided as usual. Owned by its view; used on the
// window's thread.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text the cell shows drawn in option.rect, after eliding.
    QString ShownText(QStyleOptionViewItem option, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
