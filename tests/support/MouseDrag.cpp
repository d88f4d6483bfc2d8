/*
 * Plays a left-button drag on a widget by sending it mouse events in its own coordinates.
 */
#include "MouseDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

void DragVertically(QWidget* widget, QPoint from, int dy) {
    const QPoint to = from + QPoint(0, dy);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // QTest's own move carries no held button.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    // Handles what the drag posted, such as repaints, before the caller looks.
    QApplication::processEvents();
}
