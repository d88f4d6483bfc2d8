#include "RunningWindow.h"

#include "RunningCall.h"
#include "ScreenPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString ActivityText(const TRunningCall& call) {
    switch (call.Kind()) {
    case TCallKind::Connect:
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
    if (progress.FilePercent >= 0 && progress.Statement == 0)
        return QString("Berem datoteko (%1 %)").arg(progress.FilePercent);
    const QString read = progress.FilePercent < 0
                             ? QString()
                             : QString(" (%1 % datoteke)").arg(progress.FilePercent);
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
    auto* cancel = new QPushButton("Prekliči", this);
    cancel->setObjectName("Cancel");
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(activity_);
    layout->addWidget(elapsed_);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    ticker_.setInterval(200);
    connect(&ticker_, &QTimer::timeout, this, [this] { Refresh(); });
    ticker_.start();
    Refresh();
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
    CentreOnScreen(this);
}

// The window stays until the call has ended; pressing again asks the engine again.
void TRunningWindow::reject() {
    call_.Cancel();
    Refresh();
}

void TRunningWindow::Refresh() {
    activity_->setText(call_.Cancelled() ? "Preklicujem ..." : ActivityText(call_));
    elapsed_->setText(QString("Pretečeni čas: %1 s").arg(clock_.elapsed() / 1000));
}
