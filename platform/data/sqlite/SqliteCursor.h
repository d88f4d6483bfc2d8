#pragma once
#include "Driver.h"
#include "SqliteHandles.h"

// A result set of one prepared statement, stepped forward as rows are fetched. The first step is
// taken on opening, so a statement that fails at once fails the open.
class TSqliteCursor : public TCursor {
public:
    TSqliteCursor(TStatementHandle statement, sqlite3* db);
    const std::vector<TFieldDef>& Fields() const override { return fields_; }
    int Fetch(int maxRows, TResultStore& store) override;

private:
    bool Step();

    TStatementHandle statement_;
    sqlite3* db_;
    std::vector<TFieldDef> fields_;
    bool rowPending_;
};
