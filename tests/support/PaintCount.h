#pragma once
#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paints a widget gets: a window that waits for a call still paints.
class TPaints : public QObject {
public:
    explicit TPaints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};
