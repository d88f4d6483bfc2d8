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

// A result cut short or ended by a failure says how many rows it shows; the grid's notice or
// the error says why there are no more.
void TResultSummary::Show() {
    const TQuery* query = model_->ActiveQuery();
    if (!query) {
        clear();
        return;
    }
    const bool whole = model_->ReadThrough();
    const bool reading = !whole && !query->AllFetched();
    setText(RowsAndTime(model_->rowCount(), whole ? query->ReadSeconds() : std::nullopt, reading));
}
