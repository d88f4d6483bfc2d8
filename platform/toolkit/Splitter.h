#pragma once
#include <QWidget>

// A bar between a control that fills its parent and a control aligned to the bottom below it;
// dragging it changes the lower control's height. The filling control keeps MinSize pixels, and a
// lower control dragged to MinSize or less snaps shut to height 0; the bar stays to drag it open.
// The layout follows the window: neither a drag nor the lower control's height ever sizes the
// window or raises its minimum size.
class TSplitter : public QWidget {
public:
    TSplitter(QWidget* parent, QWidget* filler, QWidget* lower);
    static constexpr int MinSize = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* filler_;
    QWidget* lower_;
    int pressY_ = 0;
    int pressHeight_ = 0;
    int pressRoom_ = 0;
};
