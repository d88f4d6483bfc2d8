#pragma once
#include <QAbstractTableModel>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class TDataSource;
class TQuery;

// A read-only table over the dataset of a data source. The first block of rows comes with the
// open, so showing the first rows of a huge result costs one block; the rest are read in the
// background from the first look for them, a moment later, and shown as they arrive (and on
// fetch-more), without waiting for them. NULL shows as "(NULL)" in grey italics, apart from empty
// text; numbers align right; a value of several lines shows its first line and a " ¶".
class TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(TDataSource* source, QObject* parent = nullptr);
    ~TDataSetModel() override;

    // The length of a cell's shown text, made without the text (UTF-8 bytes where it holds more
    // than ASCII), so that sizing a column can pick its longest texts among many rows.
    static constexpr int TextLengthRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Reads the rest of the result. Every command that needs the whole result (copy, save, the
    // last row) comes through here, so how the rest is read is decided in one place. Raises the
    // failure of the read, and again that of an earlier one: a result that could not be read to
    // its end is never taken for a whole one.
    void FetchAll();
    // The reading stopped at the memory ceiling: the rows shown are the start of a longer result.
    bool Truncated() const;
    // Whether the result is read through: every row shown, none cut off or lost to a failure.
    bool ReadThrough() const;
    // The failure that ended the reading (a lost connection, an engine error in a later row):
    // the rows shown are those read before it. Empty while none did.
    const std::string& ReadFailure() const { return readFailure_; }
    // Each listener is told when the dataset opens or closes and when its reading ends.
    void AddReadingListener(std::function<void()> listener);

    // The open dataset, or none.
    TQuery* ActiveQuery() const;

private:
    void Reset();
    // Takes what fetch reads and shows the new rows, also when the fetch fails.
    template <class Fetch> void Fetched(Fetch fetch);
    void ShowFetchedRows();
    // Shows the rows that arrived since, without waiting.
    void TakeArrived();
    void TellReadingChange() const;

    TDataSource* source_;
    int shownRows_ = 0;
    int shownColumns_ = 0;
    bool changing_ = false;
    std::string readFailure_;
    QTimer arrivals_;
    std::vector<std::function<void()>> readingListeners_;
};
