#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the modal windows that a test action opens, in order, as a person would: each step
// waits until a modal window with the expected title is the active one, then acts on it with
// real events. A modal window that stays unanswered for the time-out (grown with the build,
// TestTime.h) is closed and the script
// reports it, so a lost key fails the test rather than hanging it. Several scripts may be armed at
// once; each answers only its own next title. Polls from the event loop the dialogs run; never
// nests loops.
class TModalScript {
public:
    explicit TModalScript(int timeoutMs = 10000);
    ~TModalScript();

    TModalScript& Then(const QString& title, std::function<void(QWidget*)> answer);

    // All steps ran and no window had to be closed.
    bool Done() const;
    // What went wrong, for the test's failure message.
    QString Trouble() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Types text into a widget as key presses; letters beyond ASCII (č, š, ž) go as key events that
// carry their text, as a keyboard layout sends them.
void KeyClicks(QWidget* widget, const QString& text);

// Common answers.
void PressKey(QWidget* window, int key); // a key to the window's focused control
void TypeText(QWidget* window, const QString& text);
void ClickButton(QWidget* window, const QString& objectName);
