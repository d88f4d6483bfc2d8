#pragma once
#include <QTableView>

class TDataSource;
class TDataSetModel;

// The data-aware grid: shows a data source's dataset read-only, fetching rows as it scrolls.
// Rows have one height, so scrolling never measures cells. Ctrl+C copies the selected cells as
// tab-separated lines.
class TDBGrid : public QTableView {
public:
    TDBGrid(QWidget* parent, TDataSource* source);
    TDataSetModel* Model() const { return model_; }

    // The selected cells as text: rows by line breaks, columns by tabs.
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDataSetModel* model_;
};
