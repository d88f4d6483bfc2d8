#pragma once
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's pictures, drawn in code so that every size is sharp and nothing is loaded.

// The window and program icon: a yellow lightning bolt, at any square size. An image rather than a
// pixmap, so the build can draw the installed icons without an application object.
QImage LightningBolt(int size);
QIcon LightningBoltIcon();
// The lightning bolt as SVG text: the same polygon and colours as LightningBolt.
QByteArray LightningBoltSvg();
// The "Start" and "Open" glyph: a dark-cyan triangle pointing right, 16 x 16.
QPixmap RunGlyph();
// The stock picture of a close button.
QIcon CloseGlyph();
