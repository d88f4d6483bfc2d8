#include "uSql.h"

#include "ClickLabel.h"
#include "Data.h"
#include "SqlHighlighter.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {
// The alias, where a server connection leads and whether it can only read: "ALIAS
// host:port/database, samo za branje".
QString PlaceText(const std::string& alias, const TConnectionPlace& place) {
    QString text = QString::fromStdString(alias);
    if (!place.Server.empty())
        text += "  " + QString::fromStdString(place.Server);
    if (place.ReadOnly)
        text += ", samo za branje";
    return text;
}
} // namespace

void TFSql::FollowDatabase() {
    TDatabase& db = D->DB;
    db.OnChange = [this, &db] {
        MSqlHighlighter->SetDialect(db.Dialect());
        ShowPlace();
    };
    db.OnMessages = [this](const std::vector<TServerMessage>& messages) { ShowMessages(messages); };
    db.OnChange();
}

// Nothing shows while not connected; a text wider than the free part shows whole in its tip.
void TFSql::ShowPlace() {
    const TDatabase& db = D->DB;
    const QString text = db.Connected() ? PlaceText(db.AliasName(), db.Place()) : QString();
    LBaza->setText(LBaza->fontMetrics().elidedText(text, Qt::ElideRight, LBaza->width()));
    LBaza->setToolTip(text.isEmpty() ? text : text + "\nZamenjaj bazo: klik ali Ctrl+Shift+B");
}

// Each message on a line of its own: "14:02:07  stavek 3  NOTICE:  …", newest last.
void TFSql::ShowMessages(const std::vector<TServerMessage>& messages) {
    for (const TServerMessage& message : messages) {
        QString line = QDateTime::fromSecsSinceEpoch(message.Time).toString("HH:mm:ss");
        if (message.Statement > 0)
            line += "  stavek " + QString::number(message.Statement);
        MSporocila->appendPlainText(line + "  " + QString::fromStdString(message.Text));
    }
    MarkUnseen(static_cast<int>(messages.size()));
}

void TFSql::MarkUnseen(int more) {
    const int page = PC->indexOf(TSSporocila);
    unseen_ = PC->currentIndex() == page ? 0 : unseen_ + more;
    PC->setTabText(page, unseen_ > 0 ? QString("Sporočila (%1)").arg(unseen_) : "Sporočila");
}
