#include "OdbcCursor.h"

#include "DatabaseError.h"
#include "OdbcErrors.h"
#include "Query.h"

#include <algorithm>

namespace {
// Rows of one block fetch, as many as an open reads, so the rows it shows first come from the
// server in one round trip.
constexpr SQLULEN kRowsetRows = TQuery::RowsReadOnOpen;

std::size_t TerminatorBytes(SQLSMALLINT cType) {
    return cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : cType == SQL_C_CHAR ? 1 : 0;
}
} // namespace

TOdbcCursor::TOdbcCursor(TOdbcLink& link, const std::string& sql) : statement_(link) {
    statement_.ExecDirect(sql);
    while (statement_.ResultColumns() == 0)
        if (!statement_.MoreResults())
            throw ENoResultSet();
    columns_ = DescribeColumns(statement_);
    for (const TOdbcColumn& column : columns_)
        fields_.push_back(column.Field);
    const bool bounded = std::all_of(columns_.begin(), columns_.end(),
                                     [](const TOdbcColumn& column) { return column.Width > 0; });
    const SQLULEN rows = bounded ? RowsetRows() : 0;
    bound_ = rows > 0;
    if (bound_)
        Bind(rows);
    else
        pieces_.resize(columns_.size());
}

// A driver may take fewer rows a fetch than asked; it says how many it took, and that is all
// that counts. 0 when it lacks the attributes that ask and count them: without them a bound
// row is no cheaper than one read with SQLGetData.
SQLULEN TOdbcCursor::RowsetRows() {
    const SQLHSTMT handle = statement_.Handle();
    if (!statement_.Offers(SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0),
                           LacksAttribute) ||
        !statement_.Offers(SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE,
                                          reinterpret_cast<SQLPOINTER>(kRowsetRows), 0),
                           LacksAttribute))
        return 0;
    SQLULEN rows = 1;
    statement_.Check(SQLGetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr));
    return rows;
}

void TOdbcCursor::Bind(SQLULEN rows) {
    const SQLHSTMT handle = statement_.Handle();
    buffers_.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        TBoundColumn& buffer = buffers_[i];
        buffer.values.resize(static_cast<std::size_t>(columns_[i].Width) * rows);
        buffer.lengths.resize(rows);
        statement_.Check(SQLBindCol(handle, static_cast<SQLUSMALLINT>(i + 1), columns_[i].CType,
                                    buffer.values.data(), columns_[i].Width,
                                    buffer.lengths.data()));
    }
}

int TOdbcCursor::Fetch(int maxRows, TResultStore& store) {
    int stored = 0;
    while (stored < maxRows && (next_ < fetched_ || FetchRowset())) {
        if (bound_)
            AddBoundRow(next_, store);
        else
            AddPieceRow(store);
        ++next_;
        ++stored;
    }
    return stored;
}

// The next rowset; a row read in pieces is read whole here, before any of it is stored. At the
// end the text's further results are walked, so an error among them is reported.
bool TOdbcCursor::FetchRowset() {
    if (ended_)
        return false;
    next_ = fetched_ = 0;
    {
        const TOdbcLink::TRunning running(statement_.Link(), statement_.Handle());
        if (statement_.Check(SQLFetch(statement_.Handle())) != SQL_NO_DATA && !bound_) {
            for (std::size_t i = 0; i < columns_.size(); ++i)
                pieces_[i].Read(statement_, columns_[i], static_cast<SQLUSMALLINT>(i + 1));
            fetched_ = 1;
        }
    }
    if (fetched_ == 0) {
        ended_ = true;
        while (statement_.MoreResults()) {
        }
    }
    return fetched_ > 0;
}

void TOdbcCursor::AddBoundRow(std::size_t row, TResultStore& store) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const SQLLEN length = buffers_[i].lengths[row];
        const auto room = static_cast<SQLLEN>(static_cast<std::size_t>(columns_[i].Width) -
                                              TerminatorBytes(columns_[i].CType));
        if (length == SQL_NO_TOTAL || length > room)
            throw EDatabaseError("A value of column '" + columns_[i].Field.Name +
                                 "' is longer than the ODBC driver said its values can be");
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TBoundColumn& buffer = buffers_[i];
        const char* value =
            buffer.values.data() + row * static_cast<std::size_t>(columns_[i].Width);
        AddValue(store, columns_[i], value, buffer.lengths[row], scratch_);
    }
}

void TOdbcCursor::AddPieceRow(TResultStore& store) {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        pieces_[i].AddTo(store, columns_[i], scratch_);
}
