/*
 * Handles Enter and Return itself and leaves other keys to Qt.
 */
#include "Button.h"

#include <QKeyEvent>

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAutoDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        // The key stops here, so a dialog's default button does not answer it too.
        return;
    }
    QPushButton::keyPressEvent(event);
}
