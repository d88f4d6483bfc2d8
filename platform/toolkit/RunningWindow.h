#pragma once
#include "ModalResult.h"

#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class TRunningCall;

// The "Izvajanje" window: what a database call does and how long it has run, with one button,
// "Prekliči", that cancels it (Esc and the close box press it too). Shown by the wait for a call
// that outlasts half a second, and closed when the call ends. Centred on the screen by its outer
// size. GUI thread only.
class TRunningWindow : public TModalForm {
public:
    // clock: started when the call began.
    TRunningWindow(QWidget* owner, TRunningCall& call, QElapsedTimer clock);
    void reject() override;

    // What the window says now, as the call reports it.
    void Refresh();

private:
    TRunningCall& call_;
    QLabel* activity_;
    QLabel* elapsed_;
    QElapsedTimer clock_;
    QTimer ticker_;
};
