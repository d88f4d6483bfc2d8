#pragma once
#include <QPushButton>

// A push button that Enter or Return presses while it has the focus, in any window, as Space does.
class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
