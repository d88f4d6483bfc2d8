#include "BarPlace.h"

#include "Database.h"

#include <QFontMetrics>

namespace {
constexpr const char* kGap = "  ";

QString MarksOf(const TDatabase& db) {
    QString marks;
    if (db.Production())
        marks += ", PRODUKCIJA";
    if (db.Place().ReadOnly)
        marks += ", samo za branje";
    if (db.Transaction() == TTransactionState::Open ||
        db.Transaction() == TTransactionState::Aborted)
        marks += ", transakcija odprta";
    return marks;
}
} // namespace

// "host:port/database": the host is what stands before the port, or before the database.
TBarPlace BarPlace(const TDatabase& db) {
    if (!db.SeenConnected())
        return {};
    TBarPlace bar{QString::fromStdString(db.AliasName()), {}, {}, MarksOf(db)};
    const QString server = QString::fromStdString(db.Place().Server);
    const qsizetype slash = server.indexOf('/');
    const qsizetype colon = slash > 0 ? server.lastIndexOf(':', slash) : -1;
    const qsizetype hostEnd = colon > 0 ? colon : slash;
    bar.Host = hostEnd > 0 ? server.left(hostEnd) : QString();
    bar.Rest = server.mid(bar.Host.size());
    return bar;
}

QString TBarPlace::Whole() const {
    const QString place = Host + Rest;
    return place.isEmpty() ? Alias + Marks : Alias + kGap + place + Marks;
}

// The first that fits of: the whole text; its host elided; the database alone after "…/"; the
// alias, cut at its end, and the marks whole.
QString TBarPlace::Fitted(const QFontMetrics& metrics, int width) const {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    QString whole = Whole();
    if (fits(whole))
        return whole;
    const QString host = metrics.elidedText(
        Host, Qt::ElideMiddle, width - metrics.horizontalAdvance(Alias + kGap + Rest + Marks));
    if (!host.isEmpty())
        return Alias + kGap + host + Rest + Marks;
    const qsizetype slash = Rest.indexOf('/');
    QString database = Alias + kGap + "…" + Rest.mid(slash) + Marks;
    if (!Rest.isEmpty() && slash >= 0 && fits(database))
        return database;
    return metrics.elidedText(Alias, Qt::ElideRight, width - metrics.horizontalAdvance(Marks)) +
           Marks;
}
