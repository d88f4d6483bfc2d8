#pragma once
#include <QTableView>

#include <functional>
#include <set>
#include <string>

class QLabel;
class TDataSource;
class TDataSetModel;
class TGridDelegate;

// The data-aware grid: shows a data source's dataset read-only, fetching rows as it scrolls.
// Rows have one height, so scrolling never measures cells. Whatever takes the result out of the
// grid takes all of it: a copy of all rows, Ctrl+End and the scroll bar dragged to its end read
// the rest of the result first. Its commands are its context menu: "Kopiraj" (Ctrl+C),
// "Kopiraj z imeni stolpcev" (Ctrl+Shift+C), "Izberi vse" (Ctrl+A), "Shrani kot CSV ...".
// When the reading stopped at the memory ceiling, a line at its foot says how many rows it
// shows of a result that goes on, and the commands that take the whole result refuse.
// Double-click or Enter on a cell shows its whole value. Columns fit the first block; a number
// column widens as longer numbers arrive, unless the user sized it, and a number that does not fit
// shows "###".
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
    // The text the cell shows as drawn now, after eliding.
    QString ShownText(const QModelIndex& index) const;
    // The cell's whole value in a window of its own (double-click, Enter).
    void ShowValue(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddCommand(const QString& name, const QString& text, const QKeySequence& keys,
                    std::function<void()> command);
    // Reads the rest of the result; a failure says what it leaves undone.
    void ReadRest(const std::string& undone);
    // The rest read, and refused when the memory ceiling cut the result short.
    void ReadWhole(const std::string& undone);
    void AskAndSaveAsCsv();
    // Fits the columns to a new result's first block.
    void FitColumnsSoon();
    void FitColumnsNow();
    // Widens the number columns to the rows first … end - 1, which arrived after the first block.
    void WidenColumns(int first, int end);
    // Sizes columns so that it is not taken for the user's sizing.
    void SizeColumns(const std::function<void()>& sizing);
    void ShowNotice();
    void PlaceNotice();

    TDataSetModel* model_;
    TGridDelegate* delegate_;
    QLabel* notice_;
    bool allSelected_ = false;
    bool draggedToEnd_ = false;
    int fitRows_ = 0;         // the first block's rows, while its columns wait to be fitted
    bool sizing_ = false;     // the grid itself sizes columns, not the user
    std::set<int> userSized_; // columns the user sized, which keep their width
};
