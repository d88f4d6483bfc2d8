#pragma once
#include <QTableView>

class QLabel;
class TDataSource;
class TDataSetModel;

// The data-aware grid: shows a data source's dataset read-only, fetching rows as it scrolls.
// Rows have one height, so scrolling never measures cells. Ctrl+C copies the selected cells as
// tab-separated lines. When the reading stopped at the memory ceiling, a line at its foot says
// how many rows it shows of a result that goes on.
class TDBGrid : public QTableView {
public:
    TDBGrid(QWidget* parent, TDataSource* source);
    TDataSetModel* Model() const { return model_; }

    // The selected cells as text: rows by line breaks, columns by tabs.
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowNotice();
    void PlaceNotice();

    TDataSetModel* model_;
    QLabel* notice_;
};
