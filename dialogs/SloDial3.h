#pragma once
#include "ModalResult.h"

#include <memory>
#include <set>
#include <string>

class QAbstractButton;
class QKeyEvent;

// Slovenian message and input dialogs, built at run time from plain controls. Each dialog is made
// for one call on the GUI thread, with the application's owner widget as its owner.

// The kind of a message: it chooses the caption and the system icon.
enum MessageKind { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };

// The buttons a message can have, in their order from left to right.
enum ButtonKind { bkYes, bkNo, bkOK, bkCancel, bkAbort, bkRetry, bkIgnore, bkAll, bkHelp };
using ButtonKinds = std::set<ButtonKind>;

// A message dialog as BuildMessageForm makes it. Esc presses its cancel button wherever the focus
// is, and does nothing when it has none; the close box gives mrCancel.
class TMessageForm : public TModalForm {
public:
    explicit TMessageForm(QWidget* owner);

    // Where the "Help" button opens the application's help.
    int HelpContext = 0;

    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    void HelpClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractButton* cancelButton_ = nullptr;
};

// A new message dialog, not yet shown; the caller owns it.
std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& text, MessageKind kind,
                                               const ButtonKinds& buttons);

// Shows a message dialog modally and returns the code of the button that closed it. Its left and
// top edges move to x and y where these are 0 or more; below 0 they stay centred.
int ShowMessageForm(const std::string& text, MessageKind kind, const ButtonKinds& buttons,
                    int helpContext, int x, int y);

// Shows the information message with one "&V redu" button.
void ShowInfo(const std::string& text);

// Asks for one line of text. True, with value replaced by the entered text, when the user
// confirms; false, with value unchanged, otherwise.
bool AskText(const std::string& caption, const std::string& prompt, std::string& value);
