#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
// The frame of the first window on the screen that has one; none without a window manager.
QMargins FrameOfFramedWindows() {
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->frameMargins().isNull())
            return window->frameMargins();
    return {};
}

bool IsExposed(const QWidget* window) {
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// The outer size: by the window's own frame once the window manager has put it on, a guess
// before. The widget's frame geometry follows the frame only some time after the platform
// window knows it.
QSize OuterSize(const QWidget* window) {
    const QMargins frame = IsExposed(window) ? window->windowHandle()->frameMargins() : QMargins();
    return window->size().grownBy(frame.isNull() ? FrameOfFramedWindows() : frame);
}

// Lives as a child of the window it places, named so a later placement finds it, until the
// window is first exposed.
class TScreenPlacement : public QObject {
public:
    TScreenPlacement(QWidget* window, int left, int top)
        : QObject(window), window_(window), left_(left), top_(top) {
        setObjectName(name);
        window->installEventFilter(this);
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        Place();
    }
    static constexpr const char* name = "ScreenPlacement";

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && (type == QEvent::Resize || type == QEvent::Show))
            Place();
        // The platform window exists from the show on; its first exposure brings the frame.
        if (watched == window_ && type == QEvent::Show)
            window_->windowHandle()->installEventFilter(this);
        if (watched == window_->windowHandle() && type == QEvent::Expose && IsExposed(window_)) {
            // Done before placing: a platform may expose the window again as it moves.
            window_->windowHandle()->removeEventFilter(this);
            Retire();
            Place();
        }
        return false;
    }

private:
    // A window only the program sizes is placed again whenever its size changes: a dialog may
    // lay itself out anew after it was first exposed (a message box does). Others are the user's
    // to size and move from their first exposure on.
    void Retire() {
        if (window_->minimumSize() == window_->maximumSize())
            return;
        window_->removeEventFilter(this);
        deleteLater();
    }

    void Place() {
        const QSize outer = OuterSize(window_);
        const QSize screen = ScreenSize();
        const QPoint edge(left_ >= 0 ? left_ : screen.width() / 2 - outer.width() / 2,
                          top_ >= 0 ? top_ : screen.height() / 2 - outer.height() / 2);
        // A window the platform holds already is placed by its frame through its handle; moving
        // the widget would place the client area there while the frame is still unknown.
        window_->setAttribute(Qt::WA_Moved); // so a dialog does not centre itself on its owner
        if (window_->windowHandle())
            window_->windowHandle()->setFramePosition(edge);
        else
            window_->move(edge);
    }

    QWidget* window_;
    int left_;
    int top_;
};
} // namespace

QSize ScreenSize() {
    return QGuiApplication::primaryScreen()->size();
}

// A bound, not a place: a frame the platform reports before the first exposure serves.
QSize ScreenRoom(const QWidget* window) {
    const QMargins own =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    return window->screen()->availableSize().shrunkBy(own.isNull() ? FrameOfFramedWindows() : own);
}

void PlaceOnScreen(QWidget* window, int left, int top) {
    delete window->findChild<QObject*>(TScreenPlacement::name, Qt::FindDirectChildrenOnly);
    new TScreenPlacement(window, left, top);
}

void CentreOnScreen(QWidget* window) {
    PlaceOnScreen(window, -1, -1);
}
