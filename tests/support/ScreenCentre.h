#pragma once
#include <QPoint>

class QWidget;

// Where a top-level window's frame sits once it is centred on the screen by its outer size,
// measured with Qt's own screen and the frame the platform gives the window: the outer size is
// the client size grown by that frame, each edge at screen div 2 - outer div 2.
QPoint CentredFrameCorner(const QWidget* window);
