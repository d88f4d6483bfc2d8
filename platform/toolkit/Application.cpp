#include "Application.h"

#include "CallWait.h"
#include "ErrorBox.h"
#include "EventHandler.h"
#include "HeapReuse.h"
#include "LoginDialog.h"
#include "SlovenianTexts.h"

#include <QEvent>
#include <QFont>
#include <QSettings>
#include <QTimer>

TApplication* Application = nullptr;

namespace {
// Ends the message loop once the main window has closed, whatever other windows remain.
class TMainFormWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            auto* form = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, form, [form] {
                if (!form->isVisible())
                    QApplication::exit(0);
            });
        }
        return false;
    }
};
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : qt_(argc, argv), owner_(std::make_unique<QWidget>()) {
    Application = this;
    qt_.setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    FreeOwned();
    owner_.reset();
    Application = nullptr;
}

void TApplication::Initialize() {
    KeepFreedMemoryForReuse();
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Ties the windows to the installed desktop entry, so desktops show its icon and name.
    QGuiApplication::setDesktopFileName("vedrun");
    // The program keeps no settings, yet Qt's file dialog saves its history, last folder and side
    // bar to Qt's own settings file as it closes, and nothing turns that off: Qt's settings go to
    // a folder that cannot exist, a path under a device, so nothing is read or written.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, "/dev/null");
    InstallLoginDialog();
    InstallCallWait();
    RunHandler([this] {
        auto* texts = new TSlovenianTexts;
        texts->setParent(&qt_);
        QCoreApplication::installTranslator(texts);
    });
}

void TApplication::Adopt(QWidget* form) {
    owned_.push_back({form, nullptr});
    if (!mainForm_) {
        mainForm_ = form;
        form->installEventFilter(new TMainFormWatch(form));
    }
}

int TApplication::Run() {
    if (mainForm_)
        mainForm_->show();
    const int code = qt_.exec();
    FreeOwned();
    return code;
}

void TApplication::FreeOwned() {
    while (!owned_.empty()) {
        Owned last = std::move(owned_.back());
        owned_.pop_back();
        delete last.form.data();
        last.module.reset();
    }
}

void TApplication::HelpContext(int context) {
    lastHelpContext_ = context;
}

void TApplication::HandleException(const std::exception& error) {
    ShowErrorBox(error.what());
}
