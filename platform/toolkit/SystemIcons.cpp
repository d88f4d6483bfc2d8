/*
 * Uses the enum's value as an index into a table of the application style's icons, so QApplication
 * must exist first.
 */
#include "SystemIcons.h"

#include <QApplication>
#include <QStyle>

QPixmap LoadIcon(TSystemIcon icon) {
    // In the order of TSystemIcon.
    static constexpr QStyle::StandardPixmap standard[] = {
        QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
        QStyle::SP_MessageBoxInformation};
    return QApplication::style()->standardIcon(standard[icon]).pixmap(32, 32);
}
