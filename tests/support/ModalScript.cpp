/*
 * Answers modal windows from a timer while the test's own code is blocked inside them. Then queues
 * pairs of title and answer; on each tick Poll finds the window now up and, when its title is that
 * of the first step, takes the step off and runs its answer, so steps are answered strictly in
 * order. A window left unanswered past the limit is closed and noted as trouble, which Done and
 * Trouble report.
 */
#include "ModalScript.h"

#include "TestTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <utility>

struct TModalScript::State {
    std::deque<std::pair<QString, std::function<void(QWidget*)>>> steps;
    QTimer timer;
    int timeoutMs = 0;
    QString trouble;
    QPointer<QWidget> seen; // the modal window now up, and how long it has been waiting
    QElapsedTimer seenFor;

    // "Izvajanje" is modal by the program's own wait, not to Qt, and shows without taking the
    // focus: the active dialog counts too, and a window that never takes the focus.
    static QWidget* ModalWindow() {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow()))
            return dialog;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && TakesNoFocus(window))
                return window;
        return nullptr;
    }

    static bool TakesNoFocus(const QWidget* window) {
        return window->testAttribute(Qt::WA_ShowWithoutActivating);
    }

    void Poll() {
        QWidget* modal = ModalWindow();
        if (!modal || !modal->isVisible())
            return;
        // A QPointer turns null when its window is destroyed, so a new window at the same address
        // still restarts the clock.
        if (modal != seen) {
            seen = modal;
            seenFor.start();
        }
        if (!steps.empty() && modal->windowTitle() == steps.front().first) {
            // A window that takes the focus is answered only once it is active; until then a later
            // tick tries again.
            if (QApplication::activeWindow() != modal && !TakesNoFocus(modal))
                return;
            // Taken off the queue before it runs, so Done, asked from within the answer, no longer
            // counts this step; the local keeps the callable alive until the call ends.
            auto answer = std::move(steps.front().second);
            steps.pop_front();
            answer(modal);
            return;
        }
        // Another script may be the one to answer it; a window nobody answers is closed.
        if (seenFor.elapsed() > timeoutMs) {
            trouble += QString("unanswered window '%1'; ").arg(modal->windowTitle());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }
};

TModalScript::TModalScript(int timeoutMs) : state_(std::make_shared<State>()) {
    state_->timeoutMs = BoundMs(timeoutMs);
    state_->timer.setInterval(10);
    // A shared pointer in the lambda would keep the state alive for ever, since the state owns the
    // timer whose connection holds the lambda.
    QObject::connect(&state_->timer, &QTimer::timeout, [state = state_.get()] { state->Poll(); });
    state_->timer.start();
}

TModalScript::~TModalScript() {
    state_->timer.stop();
}

TModalScript& TModalScript::Then(const QString& title, std::function<void(QWidget*)> answer) {
    state_->steps.emplace_back(title, std::move(answer));
    return *this;
}

bool TModalScript::Done() const {
    return state_->steps.empty() && state_->trouble.isEmpty();
}

// Empty exactly when Done is true: it joins the noted trouble with one entry for each step still
// queued.
QString TModalScript::Trouble() const {
    QString text = state_->trouble;
    for (const auto& step : state_->steps)
        text += QString("window '%1' never came; ").arg(step.first);
    return text;
}

void PressKey(QWidget* window, int key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

// Printable ASCII such as 'a' goes as a key click and a newline as Return. The rest, such as
// U+010D, is sent as the text of an unknown key, since a click by char relies on a key code for
// the character.
void KeyClicks(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(widget, c.toLatin1());
        } else if (c == '\n') {
            QTest::keyClick(widget, Qt::Key_Return);
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

void TypeText(QWidget* window, const QString& text) {
    KeyClicks(window->focusWidget() ? window->focusWidget() : window, text);
}

void ClickButton(QWidget* window, const QString& objectName) {
    // A name that matches no button clicks nothing and reports nothing here, so the window stays
    // as it was.
    auto* button = window->findChild<QAbstractButton*>(objectName);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}
