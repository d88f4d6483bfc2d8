#include "SqliteCursor.h"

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

bool TSqliteCursor::Step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    RaiseSqliteError(db_);
}

namespace {
void AddCell(sqlite3_stmt* statement, int column, TResultStore& store) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL) {
        store.AddNull();
        return;
    }
    if (type == SQLITE_BLOB) {
        const void* bytes = sqlite3_column_blob(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        store.Add(TCellKind::Blob, std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    const TCellKind kind = type == SQLITE_INTEGER ? TCellKind::Integer
                           : type == SQLITE_FLOAT ? TCellKind::Real
                                                  : TCellKind::Text;
    store.Add(kind, std::string_view(text, static_cast<std::size_t>(size)));
}
} // namespace

int TSqliteCursor::Fetch(int maxRows, TResultStore& store) {
    const int columns = static_cast<int>(fields_.size());
    int fetched = 0;
    while (fetched < maxRows && rowPending_) {
        for (int column = 0; column < columns; ++column)
            AddCell(statement_.get(), column, store);
        ++fetched;
        rowPending_ = Step();
    }
    return fetched;
}
