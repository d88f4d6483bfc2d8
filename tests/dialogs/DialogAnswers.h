#pragma once
#include <QWidget>

#include <functional>

// Answers for TModalScript steps that press keys on a dialog as a person does.

// Sends a key, with modifiers, to the dialog's focused control and waits until the dialog has
// closed: a button pressed from the keyboard clicks only after its short press animation.
void PressAndWaitClose(QWidget* dialog, Qt::Key key,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// An answer that does just that.
std::function<void(QWidget*)> Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// An answer that closes the dialog with its close box (a real close event).
void CloseBox(QWidget* dialog);

// The number of dialogs that the application's owner widget still holds.
int OwnedDialogs();
