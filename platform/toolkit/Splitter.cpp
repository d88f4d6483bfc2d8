#include "Splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

TSplitter::TSplitter(QWidget* parent, QWidget* filler, QWidget* lower)
    : QWidget(parent), filler_(filler), lower_(lower) {
    setFixedHeight(3);
    setCursor(Qt::SizeVerCursor);
    // A layout makes its widget's minimum the sum of its controls' minimums, and a window grows to
    // its minimum: the filler's own minimum is that of an editor with scroll bars, and the lower
    // control's fixed height would count in full. The parent's minimum is pinned instead, so the
    // window keeps its size and a parent squeezed below the controls' sum shrinks the tallest
    // first.
    filler->setMinimumHeight(MinSize);
    parent->setMinimumHeight(MinSize + height());
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    pressY_ = event->globalPosition().toPoint().y();
    pressHeight_ = lower_->height();
    // The room the filler and the lower control share; the filler keeps MinSize of it.
    pressRoom_ = filler_->height() + lower_->height();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int dragged = pressHeight_ - (event->globalPosition().toPoint().y() - pressY_);
    int wanted = std::min(dragged, pressRoom_ - MinSize);
    if (wanted <= MinSize)
        wanted = 0;
    lower_->setFixedHeight(std::max(wanted, 0));
}

void TSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
}
