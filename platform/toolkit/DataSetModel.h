#pragma once
#include <QAbstractTableModel>

#include <string>

class TDataSource;
class TQuery;

// A read-only table over the dataset of a data source. Rows come from the dataset's one open
// cursor in blocks: the first when the dataset opens, the rest only as the view asks for more
// (fetch-more), so showing the first rows of a huge result costs one block. NULL shows as
// "(NULL)" in grey italics, apart from empty text; numbers align right.
class TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(TDataSource* source, QObject* parent = nullptr);
    ~TDataSetModel() override;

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

    // The open dataset, or none.
    TQuery* ActiveQuery() const;

private:
    void Reset();
    // Fetches what fetch reads and shows the new rows, also when the fetch fails.
    template <class Fetch> void Fetched(Fetch fetch);
    void ShowFetchedRows();

    TDataSource* source_;
    int shownRows_ = 0;
    int shownColumns_ = 0;
    bool changing_ = false;
    std::string readFailure_;
};
