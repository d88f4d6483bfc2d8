/*
 * Reads a SQLite statement's rows into a result store, always keeping one step ahead. The
 * constructor takes the column names and the first step; Fetch then stores the row the statement
 * stands on and steps to the next. rowPending_ links the two: while it is true, the statement
 * holds a row not yet stored.
 */
#include "SqliteCursor.h"

#include <charconv>
#include <string_view>

TSqliteCursor::TSqliteCursor(TStatementHandle statement, sqlite3* db)
    : statement_(std::move(statement)), db_(db) {
    const int count = sqlite3_column_count(statement_.get());
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement_.get(), i);
        fields_.push_back(TFieldDef{name ? name : ""});
    }
    rowPending_ = Step();
}

// No return is needed after the raise, which always throws.
bool TSqliteCursor::Step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    RaiseSqliteError(db_);
}

namespace {
// Numbers are read in binary: the engine's own text for them costs more than the whole step.
// An integer's digits are the same either way; a real stays binary until it is shown.
void AddCell(sqlite3_stmt* statement, int column, TResultStore& store) {
    // The type is read before any value, because SQLite leaves it undefined once a read has
    // converted the value.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        store.AddNull();
        return;
    case SQLITE_INTEGER: {
        // The longest 64-bit integer, -9223372036854775808, takes 20 characters; to_chars writes
        // no terminator, so the length comes from end.
        char digits[24];
        const char* end =
            std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(statement, column))
                .ptr;
        store.Add(TCellKind::Integer,
                  std::string_view(digits, static_cast<std::size_t>(end - digits)));
        return;
    }
    case SQLITE_FLOAT:
        store.AddReal(sqlite3_column_double(statement, column));
        return;
    case SQLITE_BLOB: {
        // An empty blob gives a null pointer with size 0, which makes a valid empty view.
        const void* bytes = sqlite3_column_blob(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        store.Add(TCellKind::Blob, std::string_view(static_cast<const char*>(bytes),
                                                    static_cast<std::size_t>(size)));
        return;
    }
    default: {
        // The text is asked for before its size, so the bytes counted are those of the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        store.Add(TCellKind::Text, std::string_view(text, static_cast<std::size_t>(size)));
    }
    }
}
} // namespace

int TSqliteCursor::Fetch(int maxRows, TResultStore& store) {
    const int columns = static_cast<int>(fields_.size());
    int fetched = 0;
    // With three rows, Fetch(2) returns 2 and the next call 1. After that rowPending_ stays false
    // and calls return 0 without stepping, as another step would run the statement again.
    while (fetched < maxRows && rowPending_) {
        for (int column = 0; column < columns; ++column)
            AddCell(statement_.get(), column, store);
        ++fetched;
        // Stepping invalidates the row's text and blob pointers, so it follows the last cell.
        rowPending_ = Step();
    }
    return fetched;
}
