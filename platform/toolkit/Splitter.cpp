#include "Splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

TSplitter::TSplitter(QWidget* parent, QWidget* lower) : QWidget(parent), lower_(lower) {
    setFixedHeight(3);
    setCursor(Qt::SizeVerCursor);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    pressY_ = event->globalPosition().toPoint().y();
    pressHeight_ = lower_->height();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int dragged = pressHeight_ - (event->globalPosition().toPoint().y() - pressY_);
    // Everything of the parent that neither the bar nor the lower control takes is the filler's.
    const int available = parentWidget()->contentsRect().height() - height() - MinSize;
    int wanted = std::min(dragged, available);
    if (wanted <= MinSize)
        wanted = 0;
    lower_->setFixedHeight(std::max(wanted, 0));
}

void TSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
}
