#pragma once
#include <functional>

class TQuery;

// Links a dataset to data-aware controls: they hear through OnStateChange when it opens or closes.
class TDataSource {
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TQuery* dataSet);

    std::function<void()> OnStateChange;
    // Called by the dataset.
    void StateChanged();
    void DataSetGone() { dataSet_ = nullptr; }

private:
    TQuery* dataSet_ = nullptr;
};
