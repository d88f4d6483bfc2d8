#pragma once
#include <QLabel>

#include <optional>

class TDataSetModel;

// "1.000.000 vrstic, 1,4 s": the rows of a result in Slovenian, their count grouped and the
// noun in the form the number takes; the time the statement took, where given, after them, and
// an ellipsis instead while rows are still to come.
QString RowsAndTime(long long rows, std::optional<double> seconds, bool reading);

// The line under the result grid that says what the result holds: the rows read so far,
// counting up as they arrive, then the total and the time the statement took, or that a failure
// cut the reading short. Empty while no result is open. It changes with each block of rows,
// never with each row.
class TResultSummary : public QLabel {
public:
    TResultSummary(QWidget* parent, TDataSetModel* model);

private:
    void Show();

    TDataSetModel* model_;
};
