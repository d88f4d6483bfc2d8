/*
 * Computes a centred window's frame corner from the primary screen; the widget must already have a
 * native window, whose handle supplies the margins.
 */
#include "ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QPoint CentredFrameCorner(const QWidget* window) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QSize outer = window->size().grownBy(window->windowHandle()->frameMargins());
    return {screen.width() / 2 - outer.width() / 2, screen.height() / 2 - outer.height() / 2};
}
