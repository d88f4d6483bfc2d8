#include "MariaDbCursor.h"

#include "MariaDbResults.h"

#include <string>
#include <utility>

TMariaDbCursor::TMariaDbCursor(TMariaDbLink& link)
    : link_(link), result_(mysql_use_result(link.Get())) {
    if (!result_)
        throw link_.Failure();
    const unsigned int count = mysql_num_fields(result_.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result_.get());
    for (unsigned int column = 0; column < count; ++column) {
        fields_.push_back(TFieldDef{fields[column].name});
        columns_.push_back(ColumnOf(fields[column]));
    }
    // The server sends the columns before it has a row: a statement fails or is killed while
    // it makes its first, which the opening then waits for, as it does on the other engines.
    pending_ = mysql_fetch_row(result_.get());
    if (!pending_)
        Ended();
}

// A kill that got no answer leaves the rest to be read off: the session is then free all the
// same, only later.
TMariaDbCursor::~TMariaDbCursor() {
    if (!result_ || link_.Lost)
        return;
    link_.Killer.Send();
    link_.Killer.AwaitLast(kMariaDbKillAnswer);
    try {
        Finish();
    } catch (const EDatabaseError&) { // killed: the rows were given up
    }
}

int TMariaDbCursor::Fetch(int maxRows, TResultStore& store) {
    int fetched = 0;
    while (result_ && fetched < maxRows) {
        const MYSQL_ROW row =
            pending_ ? std::exchange(pending_, nullptr) : mysql_fetch_row(result_.get());
        if (!row) {
            Ended();
            break;
        }
        const unsigned long* lengths = mysql_fetch_lengths(result_.get());
        for (std::size_t column = 0; column < columns_.size(); ++column)
            AddValue(columns_[column], row[column], lengths[column], store);
        ++fetched;
    }
    return fetched;
}

// No further row: the result was read through, or the session failed. The grid shows one
// result; a CALL's others with rows are read off, and the messages say so.
void TMariaDbCursor::Ended() {
    if (mysql_errno(link_.Get()) == 0) {
        if (const int hidden = Finish(); hidden > 0)
            link_.Book->Message("Mreža kaže prvi rezultat klica; drugih rezultatov z vrsticami: " +
                                    std::to_string(hidden) + ".",
                                true);
        return;
    }
    const EDatabaseError failure = link_.Failure();
    result_.reset();
    throw failure;
}

// mysql_free_result reads off the rows not yet read.
int TMariaDbCursor::Finish() {
    result_.reset();
    long long changed = -1;
    return TakeFurtherResults(link_, changed);
}
