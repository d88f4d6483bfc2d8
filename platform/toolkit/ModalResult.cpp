#include "ModalResult.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

TModalForm::TModalForm(QWidget* owner) : QDialog(owner) {
    setWindowModality(Qt::ApplicationModal);
}

int TModalForm::ShowModal() {
    return exec();
}

void TModalForm::SetModalResult(QAbstractButton* button, int result) {
    if (result == mrNone)
        return;
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

void TModalForm::SetDialogBorder() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

void TModalForm::CentreOnScreen() {
    // Before the window is first shown the window system has not yet put its frame around it,
    // so the outer size is the client size.
    const QSize screen = ScreenSize();
    const QSize window = size();
    move(screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2);
}

QSize ScreenSize() {
    return QGuiApplication::primaryScreen()->size();
}
