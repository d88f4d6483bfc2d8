#pragma once
#include <QPoint>

class QWidget;

// Drags with the left button from a point of the widget by dy pixels down (up when negative):
// press, one move with the button held, release, as a mouse does.
void DragVertically(QWidget* widget, QPoint from, int dy);
