#pragma once
#include <QDialog>

// Dialog result codes: the value a modal window returns.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// A window shown modally that closes with a result code. Esc and the close box give mrCancel;
// a button with a result code other than mrNone closes the window with that code.
class TModalForm : public QDialog {
public:
    explicit TModalForm(QWidget* owner);
    void reject() override { done(mrCancel); }
    // Shows the window modally until it closes; returns its result code.
    int ShowModal();
    // A push button that closes the window with the given code (mrNone: it does not close it).
    void SetModalResult(class QAbstractButton* button, int result);
    // The dialog border style: a title with the close box only, no minimise or maximise. The
    // size stays as the client size is set, with setFixedSize.
    void SetDialogBorder();
};
