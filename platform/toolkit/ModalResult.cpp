/*
 * Runs a dialog as application-modal and ties its buttons to the code that exec() hands back
 * through done().
 */
#include "ModalResult.h"

#include <QAbstractButton>

TModalForm::TModalForm(QWidget* owner) : QDialog(owner) {
    setWindowModality(Qt::ApplicationModal);
}

int TModalForm::ShowModal() {
    return exec();
}

void TModalForm::SetModalResult(QAbstractButton* button, int result) {
    // Left unconnected, because done(0) would still close the window.
    if (result == mrNone)
        return;
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

void TModalForm::SetDialogBorder() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}
