#pragma once
#include <QSize>

class QWidget;

// The size of the screen that windows are placed on.
QSize ScreenSize();

// The room a top-level window's client area has in its screen's available area (the panels left
// out): less its frame, or before it has one, that of the windows framed already.
QSize ScreenRoom(const QWidget* window);

// Places a top-level window by its outer edges, frame included: its left edge at left and its top
// edge at top, and an edge given below 0 centred (screen div 2 - outer size div 2). A window
// manager frames a window only once it is mapped, so until the window is first exposed the frame
// is taken to be that of the windows already framed on the screen; on that first exposure the
// window moves to where its real frame puts it. A window whose size only the program sets (its
// minimum and maximum are one) is placed again whenever that size changes, as a dialog that lays
// itself out anew after it was shown. A later call replaces the earlier placement.
void PlaceOnScreen(QWidget* window, int left, int top);

// Centres a top-level window on the screen by its outer size.
void CentreOnScreen(QWidget* window);
