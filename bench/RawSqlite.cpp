// The baselines on SQLite: a plain loop over the engine's C library, no layer, no model.

#include "Cases.h"
#include "Harness.h"
#include "Tables.h"

#include "RawSqlite.h"

#include "sqlite/SqliteEngine.h"

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <stdexcept>

TSqliteHandle OpenRawSqlite(const std::string& path, int flags) {
    SetUpSqliteEngine();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    TSqliteHandle owned(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    return owned;
}

namespace {
TStatementHandle Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return TStatementHandle(statement);
}

// Reads every value of the current row as the engine hands it: integers and reals in binary,
// texts and blobs as bytes, or (asText) every value as text. Returns the values' bytes.
std::size_t ReadRow(sqlite3_stmt* statement, int columns, bool asText, double& checksum) {
    std::size_t bytes = 0;
    for (int column = 0; column < columns; ++column) {
        const int type = sqlite3_column_type(statement, column);
        if (asText || type == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            const int size = sqlite3_column_bytes(statement, column);
            checksum += size > 0 ? text[0] : 0;
            bytes += static_cast<std::size_t>(size);
        } else if (type == SQLITE_INTEGER) {
            checksum += static_cast<double>(sqlite3_column_int64(statement, column));
            bytes += sizeof(sqlite3_int64);
        } else if (type == SQLITE_FLOAT) {
            checksum += sqlite3_column_double(statement, column);
            bytes += sizeof(double);
        } else if (type == SQLITE_BLOB) {
            checksum += sqlite3_column_blob(statement, column) != nullptr;
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        }
    }
    return bytes;
}

struct TRead {
    long long Rows = 0;
    std::size_t Bytes = 0;
};

// Prepares the statement and steps it, reading each row, for at most maxRows rows.
TRead StepAndRead(sqlite3* db, long long maxRows, bool asText, double& checksum) {
    const TStatementHandle statement = Prepare(db, kSelectAll);
    const int columns = sqlite3_column_count(statement.get());
    TRead read;
    int rc = SQLITE_ROW;
    while (read.Rows < maxRows && (rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        read.Bytes += ReadRow(statement.get(), columns, asText, checksum);
        ++read.Rows;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return read;
}
} // namespace

// Prepare, then step and read the rows of the grid's first block.
void SqliteFirstBlock(TCaseArgs& args) {
    const TSqliteHandle db = OpenRawSqlite(args.Param(0), SQLITE_OPEN_READONLY);
    const long long rows = args.Number(1);
    TSamples samples;
    double checksum = 0;
    for (long long run = 0; run <= args.Number(2); ++run) {
        const double start = Now();
        StepAndRead(db.get(), rows, false, checksum);
        if (run > 0)
            samples.Add(Now() - start);
    }
    Report("seconds", samples.Median());
    Report("checksum", checksum);
}

// Prepare, then step and read every row to the end.
void SqliteScroll(TCaseArgs& args) {
    const TSqliteHandle db = OpenRawSqlite(args.Param(0), SQLITE_OPEN_READONLY);
    const bool asText = args.Params.size() > 2 && args.Param(2) == "text";
    TSamples samples;
    double checksum = 0;
    TRead read;
    for (long long run = 0; run < args.Number(1); ++run) {
        const double start = Now();
        read = StepAndRead(db.get(), std::numeric_limits<long long>::max(), asText, checksum);
        samples.Add(Now() - start);
    }
    Report("seconds", samples.Median());
    Report("rows", static_cast<double>(read.Rows));
    Report("value_bytes", static_cast<double>(read.Bytes));
    Report("checksum", checksum);
}
