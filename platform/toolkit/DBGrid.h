#pragma once
#include <QTableView>

#include <functional>
#include <string>

class TDataSource;
class TDataSetModel;

// The data-aware grid: shows a data source's dataset read-only, fetching rows as it scrolls.
// Rows have one height, so scrolling never measures cells. Whatever takes the result out of the
// grid takes all of it: a copy of all rows, Ctrl+End and the scroll bar dragged to its end read
// the rest of the result first. Its commands are its context menu: "Kopiraj" (Ctrl+C),
// "Kopiraj z imeni stolpcev" (Ctrl+Shift+C), "Izberi vse" (Ctrl+A), "Shrani kot CSV ...".
class TDBGrid : public QTableView {
public:
    TDBGrid(QWidget* parent, TDataSource* source);
    TDataSetModel* Model() const { return model_; }

    // Puts the selected cells on the clipboard as tab-separated text, with a first line of
    // column names when asked.
    void CopySelection(bool withNames);
    // Writes the whole result to a CSV file.
    void SaveAsCsv(const std::string& path);

    // Selects every row of the result, also those not read yet.
    void selectAll() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void AddCommand(const QString& name, const QString& text, const QKeySequence& keys,
                    std::function<void()> command);
    // Reads the rest of the result; a failure says what it leaves undone.
    void ReadRest(const std::string& undone);
    void AskAndSaveAsCsv();
    // Fits the columns to a new result's first block.
    void FitColumnsSoon();

    TDataSetModel* model_;
    bool allSelected_ = false;
    bool draggedToEnd_ = false;
    int fitRows_ = 0; // the first block's rows, while its columns wait to be fitted
};
