/*
 * Measures text through QFontMetrics without drawing it: single lines, wrapped blocks, dialog
 * units and window captions. The dialog units build on the single-line measure, while the wrapped
 * measure writes its result back into the rectangle it was given.
 */
#include "TextMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QStyle>

QSize GetTextExtentPoint(const QFont& font, const QString& text) {
    return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

void DrawText(const QFont& font, const QString& text, TRect& rect) {
    // The same layout the labels use, so a label of the measured size shows the same lines.
    const QRect wrapped = QFontMetrics(font).boundingRect(
        QRect(rect.Left, rect.Top, rect.Right - rect.Left, 0), Qt::TextWordWrap, text);
    rect.Right = rect.Left + wrapped.width();
    rect.Bottom = rect.Top + wrapped.height();
}

TDialogUnits GetAveCharSize(const QFont& font) {
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const QSize extent = GetTextExtentPoint(font, letters);
    // Integer division drops the remainder: letters 400 pixels wide in all give a width of 7.
    return {extent.width() / 52, extent.height()};
}

int CaptionWidth(const QString& caption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int button = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(title).horizontalAdvance(caption) + 4 * button;
}
