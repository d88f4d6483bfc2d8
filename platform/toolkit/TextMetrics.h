#pragma once
#include "Geometry.h"

#include <QFont>
#include <QSize>
#include <QString>

// Text measuring on a font as the system's drawing calls do it, in whole pixels. Tab characters
// are not expanded: a tab takes the width of a space, as the labels draw it.

// The size of text laid out as one line: its width and the height of the font.
QSize GetTextExtentPoint(const QFont& font, const QString& text);

// The rectangle that text needs when its words wrap at the width of rect (calculate-rectangle
// with word break; nothing is drawn). Line breaks in the text are kept; a word wider than rect
// widens it. Right and Bottom move to fit, Left and Top stay.
void DrawText(const QFont& font, const QString& text, TRect& rect);

// The layout unit of the program's own dialogs: a font's average character size, and lengths
// derived from it, n x width / 4 across and n x height / 8 down.
struct TDialogUnits {
    int Width = 0;
    int Height = 0;
    int X(int n) const { return MulDiv(n, Width, 4); }
    int Y(int n) const { return MulDiv(n, Height, 8); }
};

// The average character size of a font: the 52 letters "A".."Z" then "a".."z" measured as one
// string, the width divided by 52 (integer division), the height as measured.
TDialogUnits GetAveCharSize(const QFont& font);

// The width a window needs for its title bar to show the caption whole. The window manager's
// title font is not known to the program: the title font of the platform, bold as window
// managers draw titles, and room for the icon and three frame buttons.
int CaptionWidth(const QString& caption);
