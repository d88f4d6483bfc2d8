#pragma once
#include "ModalResult.h"

#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;
class TRunningCall;

// The "Izvajanje" window: what a database call does and how long it has run, with one button,
// "Prekliči", that cancels it (Esc and the close box press it too). Where the cancel gets no
// answer for a few seconds, a second button, "Prekini povezavo", drops the connection under the
// call. Shown by the wait for a call that outlasts half a second, without taking the focus (keys
// typed meanwhile are the editor's), and closed when the call ends. Centred on the screen by its
// outer size. GUI thread only.
class TRunningWindow : public TModalForm {
public:
    // clock: started when the call began.
    TRunningWindow(QWidget* owner, TRunningCall& call, QElapsedTimer clock);
    void reject() override;

    // What the window says now, as the call reports it.
    void Refresh();

private:
    QPushButton* MakeButton(const char* name, const QString& caption);
    void FitSize();
    // The cancel has gone unanswered long enough to offer the drop.
    bool Unanswered() const;
    QString StateText() const;

    TRunningCall& call_;
    QLabel* activity_;
    QLabel* elapsed_;
    QPushButton* drop_;
    QElapsedTimer clock_;
    QTimer ticker_;
};
