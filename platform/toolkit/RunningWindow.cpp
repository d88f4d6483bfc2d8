/*
 * Shows what a running call is doing and passes the user's wish to stop it back to that call. Each
 * timer tick and each button press runs Refresh, which builds the texts anew from the call's state
 * and the clock. Cancelling goes through reject, which leaves the window open; once the cancel has
 * waited kCancelAnswerTime and the call can be dropped, Refresh reveals the second button.
 */
#include "RunningWindow.h"

#include "RunningCall.h"
#include "ScreenPlacement.h"
#include "Timing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString ActivityText(const TRunningCall& call) {
    switch (call.Kind()) {
    case TCallKind::Connect:
        if (const int attempt = call.Progress().ReconnectAttempt; attempt > 0)
            return QString("Ponovno se povezujem, poskus %1 ...").arg(attempt);
        return "Povezujem se z bazo";
    case TCallKind::Fetch:
        return "Berem vrstice rezultata";
    case TCallKind::Close:
        return "Zapiram rezultat";
    case TCallKind::Log:
        return QString("Čakam na dnevnik sprememb %1 ...")
            .arg(QString::fromStdString(call.Subject()));
    case TCallKind::Execute:
    case TCallKind::Open:
        break;
    }
    const TStatementProgress progress = call.Progress();
    // A negative percent means there is no file to report; with one, statement 0 means none is
    // running yet, so the reading itself is shown.
    if (progress.FilePercent >= 0 && progress.Statement == 0)
        return QString("Berem datoteko (%1 %)").arg(progress.FilePercent);
    const QString read = progress.FilePercent < 0
                             ? QString()
                             : QString(" (%1 % datoteke)").arg(progress.FilePercent);
    // Numbers appear only from two statements up: statement 3 of 12 at 40 percent reads "Izvajam
    // stavek 3 od 12 (40 % datoteke)".
    if (progress.Statement == 0 || progress.Statements < 2)
        return "Izvajam stavek" + read;
    return QString("Izvajam stavek %1 od %2").arg(progress.Statement).arg(progress.Statements) +
           read;
}
} // namespace

TRunningWindow::TRunningWindow(QWidget* owner, TRunningCall& call, QElapsedTimer clock)
    : TModalForm(owner), call_(call), clock_(clock) {
    setObjectName("Izvajanje");
    setWindowTitle("Izvajanje");
    SetDialogBorder();
    // Not modal to Qt: Qt refuses the close box of a window that a modal one blocks, and closing
    // the console is to cancel the call. The program's own wait keeps input from the other windows.
    setWindowModality(Qt::NonModal);
    activity_ = new QLabel(this);
    activity_->setObjectName("Activity");
    elapsed_ = new QLabel(this);
    elapsed_->setObjectName("Elapsed");
    // Neither button takes the focus, nor is one the default: only a click or Esc stops the call.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* cancel = MakeButton("Cancel", "Prekliči");
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    drop_ = MakeButton("Drop", "Prekini povezavo");
    drop_->hide();
    connect(drop_, &QPushButton::clicked, this, [this] {
        call_.Drop();
        Refresh();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(drop_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(activity_);
    layout->addWidget(elapsed_);
    layout->addLayout(buttons);
    ticker_.setInterval(kRunningWindowTick);
    connect(&ticker_, &QTimer::timeout, this, [this] { Refresh(); });
    ticker_.start();
    Refresh();
    // Follows Refresh because the size hint depends on the label texts, and precedes the centring,
    // which needs the final size.
    FitSize();
    CentreOnScreen(this);
}

QPushButton* TRunningWindow::MakeButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

void TRunningWindow::FitSize() {
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

// The window stays until the call has ended; pressing again asks the engine again.
void TRunningWindow::reject() {
    call_.Cancel();
    Refresh();
}

void TRunningWindow::Refresh() {
    activity_->setText(StateText());
    // Integer division drops the part second: 2900 ms shows as 2 s.
    elapsed_->setText(QString("Pretečeni čas: %1 s").arg(clock_.elapsed() / 1000));
    // isHidden reads the button's own flag, so this runs once even if the window is not on screen
    // yet.
    if (drop_->isHidden() && Unanswered()) {
        drop_->show();
        // The size is fixed, so the window makes room for the new button only when fitted again.
        FitSize();
        CentreOnScreen(this);
    }
    drop_->setEnabled(!call_.Dropped());
}

bool TRunningWindow::Unanswered() const {
    // Cancelled comes first, so the time since the cancel is asked for only when there was one.
    return call_.Cancelled() && call_.CanDrop() && call_.SinceCancel() >= kCancelAnswerTime;
}

QString TRunningWindow::StateText() const {
    // The latest stage is tested first: an unanswered call is also a cancelled one, so the reverse
    // order would never reach its text.
    if (call_.Dropped())
        return "Prekinjam povezavo ...";
    if (Unanswered())
        return "Strežnik se na preklic ne odziva";
    return call_.Cancelled() ? "Preklicujem ..." : ActivityText(call_);
}
