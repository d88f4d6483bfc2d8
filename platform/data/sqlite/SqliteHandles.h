#pragma once
#include <memory>
#include <sqlite3.h>
#include <string>

struct TSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct TStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TSqliteHandle = std::unique_ptr<sqlite3, TSqliteCloser>;
using TStatementHandle = std::unique_ptr<sqlite3_stmt, TStatementFinalizer>;

// The engine's last error on this connection, as the layer's error.
[[noreturn]] void RaiseSqliteError(sqlite3* db);
