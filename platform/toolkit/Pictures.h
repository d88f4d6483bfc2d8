#pragma once
#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so that every size is sharp and nothing is loaded.

// The window and program icon: a yellow lightning bolt, at any square size.
QPixmap LightningBolt(int size);
QIcon LightningBoltIcon();
// The lightning bolt as SVG text, the same polygon as the pixmaps.
QByteArray LightningBoltSvg();
// The "Start" and "Open" glyph: a dark-cyan triangle pointing right, 16 x 16.
QPixmap RunGlyph();
// The stock picture of a close button.
QIcon CloseGlyph();
