/*
 * Filters the events of the whole application and counts Show events of top-level widgets under
 * the title they have at that moment. Returning false lets the events go on to their receivers.
 */
#include "WindowWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TWindowWatch::TWindowWatch() {
    qApp->installEventFilter(this);
}

TWindowWatch::~TWindowWatch() {
    qApp->removeEventFilter(this);
}

int TWindowWatch::Shown(const QString& caption) const {
    const auto found = shown_.find(caption);
    return found == shown_.end() ? 0 : found->second;
}

bool TWindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            ++shown_[widget->windowTitle()];
    }
    return false;
}
