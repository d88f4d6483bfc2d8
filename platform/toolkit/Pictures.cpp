/*
 * Draws the icons with QPainter and writes the bolt as SVG too. The raster and the SVG bolt share
 * one outline and one pair of colours, so a change to these alters both. Only the close glyph
 * comes from the application's style.
 */
#include "Pictures.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>

namespace {
// The bolt on a 32 x 32 grid.
const QPolygonF& BoltOutline() {
    static const QPolygonF outline(
        {{19, 1}, {6, 18}, {14, 18}, {10, 31}, {26, 12}, {17, 12}, {22, 1}});
    return outline;
}
const QColor kBoltFill(255, 214, 0);
const QColor kBoltEdge(128, 80, 0);
const QColor kDarkCyan(0, 128, 128);
} // namespace

QImage LightningBolt(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales the pen with the outline: at size 64 the factor is 2, so the point (19, 1) lands on
    // (38, 2) and the 1.2 edge is 2.4 pixels wide.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(kBoltEdge, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kBoltFill);
    painter.drawPolygon(BoltOutline());
    return image;
}

QIcon LightningBoltIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(LightningBolt(size)));
    return icon;
}

QByteArray LightningBoltSvg() {
    QByteArray points;
    // Gives "19,1 6,18 14,18 ..."; the space after the last point is trimmed below.
    for (const QPointF& point : BoltOutline())
        points += QByteArray::number(point.x()) + ',' + QByteArray::number(point.y()) + ' ';
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 "
           "32\">"
           "<polygon points=\"" +
           points.trimmed() + "\" fill=\"" + kBoltFill.name().toLatin1() + "\" stroke=\"" +
           kBoltEdge.name().toLatin1() +
           "\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/></svg>\n";
}

QPixmap RunGlyph() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDarkCyan);
    painter.drawPolygon(QPolygonF({{4, 2}, {13, 8}, {4, 14}}));
    return pixmap;
}

QIcon CloseGlyph() {
    return QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton);
}
