#include "ResultSummary.h"

#include "DataSetModel.h"
#include "Query.h"
#include "SlovenianCount.h"

#include <QLocale>
#include <QPointer>

namespace {
QString Time(double seconds) {
    const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    // A quick statement keeps a tenth of a millisecond, so it never reads as no time at all.
    if (seconds < 0.01)
        return slovenian.toString(seconds * 1000, 'f', 1) + " ms";
    if (seconds < 1)
        return slovenian.toString(static_cast<int>(seconds * 1000)) + " ms";
    return slovenian.toString(seconds, 'f', 1) + " s";
}
} // namespace

QString RowsAndTime(long long rows, std::optional<double> seconds, bool reading) {
    const QString counted = Counted(rows, {"vrstica", "vrstici", "vrstice", "vrstic"});
    if (reading)
        return counted + " …";
    return seconds ? counted + ", " + Time(*seconds) : counted;
}

TResultSummary::TResultSummary(QWidget* parent, TDataSetModel* model)
    : QLabel(parent), model_(model) {
    setObjectName("LRezultat");
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { Show(); });
    // The model may outlive the line; it then tells nobody.
    model_->AddReadingListener([line = QPointer<TResultSummary>(this)] {
        if (line)
            line->Show();
    });
    Show();
}

// A result cut short at the memory ceiling says how many rows it shows, and the grid's notice
// why there are no more. One that a failure ended says so itself, as the error box that told it
// is gone once closed; its tip holds the failure.
void TResultSummary::Show() {
    const TQuery* query = model_->ActiveQuery();
    const std::string failure = query ? model_->ReadFailure() : std::string();
    setToolTip(QString::fromStdString(failure));
    if (!query) {
        clear();
        return;
    }
    const bool whole = model_->ReadThrough();
    const bool reading = !whole && !query->AllFetched();
    const QString rows =
        RowsAndTime(model_->rowCount(), whole ? query->ReadSeconds() : std::nullopt, reading);
    setText(failure.empty() ? rows : rows + ", nepopolno: branje je prekinila napaka");
}
