#pragma once
#include <QAbstractTableModel>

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

private:
    TQuery* ActiveQuery() const;
    void Reset();

    TDataSource* source_;
    int shownRows_ = 0;
    int shownColumns_ = 0;
    bool changing_ = false;
};
