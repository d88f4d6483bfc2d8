/*
 * Links a source to one dataset at a time, detaching from the old before attaching to the new.
 */
#include "DataSource.h"

#include "Query.h"

TDataSource::~TDataSource() {
    if (dataSet_)
        dataSet_->DetachDataSource(this);
}

void TDataSource::SetDataSet(TQuery* dataSet) {
    if (dataSet_)
        dataSet_->DetachDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AttachDataSource(this);
    // Runs for null or the same dataset too.
    StateChanged();
}

void TDataSource::StateChanged() {
    if (OnStateChange)
        OnStateChange();
}
