#pragma once
#include "Driver.h"
#include "ResultStore.h"
#include "Strings.h"

#include <memory>
#include <string>
#include <vector>

class TDatabase;
class TDataSource;

// An SQL query component: SQL text, the name of the database it runs on, execute without a
// result, open with a result read forward in blocks. Changing the SQL text closes an open result.
// Owned by its window; used on the GUI thread only.
class TQuery {
public:
    TQuery();
    virtual ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    std::string Name;
    TStrings SQL;
    bool ParamCheck = true;

    const std::string& DatabaseName() const { return databaseName_; }
    // Only while closed.
    void SetDatabaseName(const std::string& name);

    // Rows read at a time: the first block comes with the open, the rest as the view asks.
    static constexpr int BlockRows = 256;

    // Runs the text and reads the first block of its result; a failure on the way, also in
    // that block, fails the open and leaves the query closed.
    void Open();
    void Close();
    void ExecSQL();
    // Rows the last ExecSQL changed; -1 when the engine cannot tell.
    long long RowsAffected() const { return rowsAffected_; }
    bool Active() const { return cursor_ != nullptr; }

    // The open result: its fields and the rows fetched so far.
    const std::vector<TFieldDef>& Fields() const;
    const TResultStore& Rows() const { return rows_; }
    // Fetches up to maxRows more rows; false once the result is read to its end.
    bool FetchMore(int maxRows);
    bool AllFetched() const { return allFetched_; }

    void AttachDataSource(TDataSource* source);
    void DetachDataSource(TDataSource* source);

private:
    // The database, connected, and the text checked: what both Open and ExecSQL do first.
    TDatabase& Prepare(std::string& text);
    void NotifyDataSources();

    std::string databaseName_;
    TDatabase* database_ = nullptr;
    std::unique_ptr<TCursor> cursor_;
    TResultStore rows_;
    bool allFetched_ = false;
    long long rowsAffected_ = 0;
    std::vector<TDataSource*> dataSources_;
};
