/*
 * Ties the window to its database connection. FollowDatabase hangs two callbacks on the database:
 * a change recolours the editor's SQL and redraws the place on the bar, and engine messages are
 * appended to their page. ShowPlace also runs when the bar is resized, and MarkUnseen when the
 * page is switched.
 */
#include "uSql.h"

#include "BarPlace.h"
#include "ClickLabel.h"
#include "Data.h"
#include "SqlHighlighter.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTabWidget>

void TFSql::FollowDatabase() {
    TDatabase& db = D->DB;
    db.OnChange = [this, &db] {
        MSqlHighlighter->SetDialect(db.Dialect());
        ShowPlace();
    };
    db.OnMessages = [this](const std::vector<TServerMessage>& messages) { ShowMessages(messages); };
    // Called once by hand, so the colours and the bar are right before the first change.
    db.OnChange();
}

// Nothing shows while not connected; the tip holds the whole text however little shows. A
// production database stands out in white on red.
void TFSql::ShowPlace() {
    const TBarPlace place = BarPlace(D->DB);
    const QString text = place.Whole();
    LBaza->setText(place.Fitted(LBaza->fontMetrics(), LBaza->width()));
    LBaza->setToolTip(text.isEmpty() ? text : text + "\nZamenjaj bazo: klik ali Ctrl+Shift+B");
    const bool production = D->DB.Production();
    // Starting from the bar's own palette brings the plain colours back when a production alias is
    // left.
    QPalette colours = Panel2->palette();
    if (production) {
        colours.setColor(QPalette::Window, QColor(0xB0, 0x00, 0x00));
        colours.setColor(QPalette::WindowText, Qt::white);
    }
    LBaza->setPalette(colours);
    LBaza->setAutoFillBackground(production);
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
    // With 2 unseen, 3 more give "Sporočila (5)"; with the page in front the count is 0 and the
    // caption plain.
    unseen_ = PC->currentIndex() == page ? 0 : unseen_ + more;
    PC->setTabText(page, unseen_ > 0 ? QString("Sporočila (%1)").arg(unseen_) : "Sporočila");
}
