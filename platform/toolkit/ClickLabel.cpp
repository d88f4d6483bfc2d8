/*
 * Runs OnClick through RunHandler when a left click ends inside the label.
 */
#include "ClickLabel.h"

#include "EventHandler.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The label pressed gets the release even when the pointer has left it, hence the rect test.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        RunHandler(OnClick);
}
