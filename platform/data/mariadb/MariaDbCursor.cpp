#include "MariaDbCursor.h"

#include "MariaDbResults.h"

TMariaDbCursor::TMariaDbCursor(TMariaDbLink& link)
    : link_(link), result_(mysql_use_result(link.Get())) {
    if (!result_)
        throw link_.Failure();
    link_.Streaming = true;
    const unsigned int count = mysql_num_fields(result_.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result_.get());
    for (unsigned int column = 0; column < count; ++column) {
        fields_.push_back(TFieldDef{fields[column].name});
        columns_.push_back(ColumnOf(fields[column]));
    }
}

// A kill that got no answer leaves the rest to be read off: the session is then free all the
// same, only later.
TMariaDbCursor::~TMariaDbCursor() {
    if (!result_ || link_.Lost)
        return;
    link_.Killer.Send();
    link_.Killer.AwaitLast(kKillAnswer);
    try {
        Finish();
    } catch (const EDatabaseError&) { // killed: the rows were given up
    }
}

int TMariaDbCursor::Fetch(int maxRows, TResultStore& store) {
    int fetched = 0;
    while (result_ && fetched < maxRows) {
        const MYSQL_ROW row = mysql_fetch_row(result_.get());
        if (!row) {
            if (mysql_errno(link_.Get()) != 0) {
                const EDatabaseError failure = link_.Failure();
                result_.reset();
                link_.Streaming = false;
                throw failure;
            }
            Finish();
            break;
        }
        const unsigned long* lengths = mysql_fetch_lengths(result_.get());
        for (std::size_t column = 0; column < columns_.size(); ++column)
            AddValue(columns_[column], row[column], lengths[column], store);
        ++fetched;
    }
    return fetched;
}

// mysql_free_result reads off the rows not yet read.
void TMariaDbCursor::Finish() {
    result_.reset();
    link_.Streaming = false;
    long long changed = -1;
    TakeFurtherResults(link_, changed);
}
