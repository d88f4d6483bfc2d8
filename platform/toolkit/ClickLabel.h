#pragma once
#include <QLabel>

#include <functional>

// A label that runs a command when the left button is released over it, as a link does; the
// command's failures reach the error box. Owned by its parent; the GUI thread.
class TClickLabel : public QLabel {
public:
    explicit TClickLabel(QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
