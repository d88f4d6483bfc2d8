/*
 * Acts on an open dialog by keyboard or close box, for scripted answers, and counts the dialogs
 * still owned.
 */
#include "DialogAnswers.h"

#include "Application.h"
#include "Eventually.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

void PressAndWaitClose(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The dialog may be deleted as it closes; the guarded pointer then turns null, and the wait
    // below never touches a dead widget.
    QPointer<QWidget> watched = dialog;
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key, modifiers);
    EXPECT_WITHIN(3000, !watched || !watched->isVisible()) << "the dialog did not close";
}

std::function<void(QWidget*)> Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return [key, modifiers](QWidget* dialog) { PressAndWaitClose(dialog, key, modifiers); };
}

void CloseBox(QWidget* dialog) {
    dialog->close();
}

int OwnedDialogs() {
    return static_cast<int>(
        Application->Owner()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size());
}
