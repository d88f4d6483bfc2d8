#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "DatabaseError.h"
#include "Session.h"
#include "SqlScan.h"

#include <algorithm>
#include <utility>

namespace {
// An engine reads a text only up to a NUL character, or never past it: refused, not cut short.
void RefuseNulCharacter(const std::string& text) {
    const auto nul = text.find('\0');
    if (nul == std::string::npos)
        return;
    const auto line =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    throw EDatabaseError("Line " + std::to_string(line) +
                         " of the SQL text holds a NUL character (U+0000), which no statement may "
                         "contain; remove it and run the text again");
}
} // namespace

TQuery::TQuery() {
    SQL.OnChange = [this] { Close(); };
}

TQuery::~TQuery() {
    Close();
    for (TDataSource* source : dataSources_)
        source->DataSetGone();
}

void TQuery::SetDatabaseName(const std::string& name) {
    if (Active())
        throw EDatabaseError(Name + ": Cannot perform this operation on an open dataset");
    databaseName_ = name;
}

TDatabase& TQuery::Prepare(std::string& text) {
    TDatabase& database = Session().OpenDatabase(databaseName_);
    text = SQL.Text();
    const TSqlScan scan = ScanSql(text, database.Connection().Dialect());
    if (!scan.HasStatement)
        throw EDatabaseError((Name.empty() ? "" : Name + ": ") + "No SQL statement available");
    RefuseNulCharacter(text);
    if (ParamCheck && !scan.Params.empty())
        throw EDatabaseError("No value for parameter '" + scan.Params.front() + "'");
    return database;
}

void TQuery::Open() {
    if (Active())
        return;
    std::string text;
    TDatabase& database = Prepare(text);
    auto cursor = database.Connection().Open(text);
    TResultStore rows(static_cast<int>(cursor->Fields().size()));
    allFetched_ = cursor->Fetch(BlockRows, rows) < BlockRows;
    rows_ = std::move(rows);
    cursor_ = std::move(cursor);
    database_ = &database;
    database.AttachDataSet(this);
    NotifyDataSources();
}

void TQuery::Close() {
    if (!cursor_)
        return;
    cursor_.reset();
    rows_ = TResultStore();
    TDatabase* database = std::exchange(database_, nullptr);
    database->DetachDataSet(this);
    database->ReleaseUnused();
    NotifyDataSources();
}

void TQuery::ExecSQL() {
    Close();
    std::string text;
    TDatabase& database = Prepare(text);
    rowsAffected_ = database.Connection().Execute(text);
    database.ReleaseUnused();
}

const std::vector<TFieldDef>& TQuery::Fields() const {
    static const std::vector<TFieldDef> none;
    return cursor_ ? cursor_->Fields() : none;
}

bool TQuery::FetchMore(int maxRows) {
    if (!cursor_ || allFetched_)
        return false;
    allFetched_ = true; // a fetch that fails ends the result, so nobody asks again
    allFetched_ = cursor_->Fetch(maxRows, rows_) < maxRows;
    return !allFetched_;
}

void TQuery::AttachDataSource(TDataSource* source) {
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
}

void TQuery::DetachDataSource(TDataSource* source) {
    std::erase(dataSources_, source);
}

void TQuery::NotifyDataSources() {
    for (TDataSource* source : dataSources_)
        source->StateChanged();
}
