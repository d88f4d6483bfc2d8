#include "CallWait.h"

#include "Application.h"
#include "RunningCall.h"
#include "RunningWindow.h"
#include "Timing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

void CloseWhenNoBoxIsUp(const QPointer<QWidget>& widget) {
    QTimer::singleShot(0, widget, [widget] {
        if (!QApplication::activeModalWidget())
            widget->close();
        else
            QTimer::singleShot(kCloseRetry, widget, [widget] { CloseWhenNoBoxIsUp(widget); });
    });
}

// Where keys typed while a call runs are held for: an editor of several lines takes them as
// typing. Keys for anything else (Space on a button, Return in a dialog's line, a grid's moves)
// would start or change something while the command that waited goes on, and a key bound to a
// command reaches its shortcut instead, which the wait holds back for good.
bool TakesTyping(const QWidget* widget) {
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

bool IsEscape(const QEvent* event) {
    const QEvent::Type type = event->type();
    return (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
            type == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// Keys, and the text an input method composes (č, š, ž through a compose key).
bool IsTyping(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

// While a call runs: input reaches only the "Izvajanje" window, which takes no focus; keys typed
// into an editor are held and delivered after the call, in order, so typing on never stops the
// call: only Esc, wherever it is pressed, cancels it, as "Prekliči" does. A window's close
// cancels the call and waits for its end, dropping the connection where the cancel goes
// unanswered, so the program can end.
class TWaitFilter : public QObject {
public:
    explicit TWaitFilter(TRunningCall& call) : call_(call) { qApp->installEventFilter(this); }
    ~TWaitFilter() override { qApp->removeEventFilter(this); }
    TWaitFilter(const TWaitFilter&) = delete;
    TWaitFilter& operator=(const TWaitFilter&) = delete;

    void SetWindow(QWidget* window) { window_ = window; }
    bool Closing() const { return !closing_.empty(); }
    // Once the call has ended: the keys held reach their editors before the command that waited
    // goes on (which may place the cursor at a failure), as they would have without the call;
    // the closes asked for meanwhile come once the failure of the cancelled call has been shown:
    // closing the console ends the program, and with it any box still up.
    void Finish() {
        qApp->removeEventFilter(this);
        for (const auto& [widget, event] : typed_)
            if (widget)
                QCoreApplication::sendEvent(widget, event.get());
        for (const QPointer<QWidget>& widget : closing_)
            CloseWhenNoBoxIsUp(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (window_ && widget->window() == window_)
            return false;
        if (IsEscape(event)) {
            // A held key repeats: the one press asks once.
            if (event->type() == QEvent::KeyPress &&
                !static_cast<const QKeyEvent*>(event)->isAutoRepeat())
                call_.Cancel();
            return true;
        }
        // Tool tips and popups close themselves; only a window the user closes cancels the call.
        const Qt::WindowType type = widget->windowType();
        if (event->type() == QEvent::Close && (type == Qt::Window || type == Qt::Dialog)) {
            event->ignore();
            closing_.emplace_back(widget);
            call_.Cancel();
            return true;
        }
        if (IsTyping(event->type()) && TakesTyping(widget)) {
            typed_.emplace_back(widget, event->clone());
            return true;
        }
        return IsInput(event->type());
    }

private:
    TRunningCall& call_;
    QPointer<QWidget> window_;
    std::vector<QPointer<QWidget>> closing_;
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QEvent>>> typed_;
};

// The loops waiting for calls, innermost last; the window's thread alone changes them. The call's
// thread only posts an event that the window's thread made, so everything the wake-up reads was
// written on this thread or under this lock: Qt's event queue locks in ways a race checker cannot
// follow.
TMutex waitingMutex;
std::vector<std::pair<const TRunningCall*, QEventLoop*>> waiting GUARDED_BY(waitingMutex);

// Ends the loops whose calls have ended; on the window's thread.
void WakeEndedWaits() {
    const TLock lock(waitingMutex);
    for (const auto& [call, loop] : waiting)
        if (call->Ended())
            loop->quit();
}

// Receives the events the call threads post when a call ends, on the window's thread; it looks
// at no event, so any event only makes it look for ended calls.
class TWaker : public QObject {
public:
    bool event(QEvent*) override {
        WakeEndedWaits();
        return true;
    }
};

TWaker* waker = nullptr;

// Registers a loop as waiting for its call while it lives.
class TWaiting {
public:
    TWaiting(const TRunningCall& call, QEventLoop& loop) : call_(call) {
        const TLock lock(waitingMutex);
        waiting.emplace_back(&call, &loop);
    }
    ~TWaiting() {
        const TLock lock(waitingMutex);
        std::erase_if(waiting, [this](const auto& entry) { return entry.first == &call_; });
    }
    TWaiting(const TWaiting&) = delete;
    TWaiting& operator=(const TWaiting&) = delete;

private:
    const TRunningCall& call_;
};

void WaitInEventLoop(TRunningCall& call) {
    QElapsedTimer clock;
    clock.start();
    if (call.WaitEnded(kQuiet))
        return;
    if (!qApp || QThread::currentThread() != qApp->thread())
        return call.WaitEnded();
    QEventLoop loop;
    const TWaiting registered(call, loop);
    // Made here, so the call's thread only hands it on.
    QEvent* const wakeUp = new QEvent(QEvent::User);
    call.OnEnd([wakeUp] { QCoreApplication::postEvent(waker, wakeUp); });
    TWaitFilter filter(call);
    std::unique_ptr<TRunningWindow> window;
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, [&] {
        window = std::make_unique<TRunningWindow>(Application ? Application->Owner() : nullptr,
                                                  call, clock);
        filter.SetWindow(window.get());
        window->show();
    });
    QTimer dropping;
    QObject::connect(&dropping, &QTimer::timeout, [&] {
        if (filter.Closing() && call.CanDrop() && !call.Dropped() &&
            call.SinceCancel() >= kCancelAnswerTime)
            call.Drop();
    });
    dropping.start(kDropCheck);
    showing.start(std::max(std::chrono::milliseconds(0),
                           kRunningWindowAfter - std::chrono::milliseconds(clock.elapsed())));
    while (!call.Ended()) {
        // An application that quits ends every loop at once: the call is then cancelled.
        if (loop.exec() != 0) {
            call.Cancel();
            if (!call.WaitEnded(kCancelAnswerTime))
                call.Drop();
            call.WaitEnded();
        }
    }
    filter.Finish();
}
} // namespace

void InstallCallWait() {
    waker = new TWaker;
    waker->setParent(qApp);
    SetWaitHook(WaitInEventLoop);
}
