#include "SqliteDriver.h"

#include "DatabaseError.h"
#include "SqlScan.h"
#include "SqliteCursor.h"
#include "SqliteHandles.h"
#include "Strings.h"

#include <filesystem>

namespace {
// How long a statement waits for another writer's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 2000;

void RaiseOpenError(sqlite3* db, const std::string& path) {
    const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    throw EDatabaseError(text + ": " + path,
                         db ? std::to_string(sqlite3_extended_errcode(db)) : "");
}

// The engine's own markers (?, ?1, @name, $name) would run with NULL in place of a value; the
// program gives none, so a statement holding one is refused like one with a :name.
void RefuseParameters(sqlite3_stmt* statement) {
    const int count = sqlite3_bind_parameter_count(statement);
    if (count == 0)
        return;
    const char* name = nullptr;
    for (int i = 1; i <= count && !name; ++i)
        name = sqlite3_bind_parameter_name(statement, i);
    throw EDatabaseError(std::string("No value for parameter '") + (name ? name : "?") + "'");
}

// Statements are compiled one at a time from the text; the engine tells what each one is.
class TSqliteConnection : public TDriverConnection {
public:
    explicit TSqliteConnection(TSqliteHandle db) : db_(std::move(db)) {}

    long long Execute(const std::string& sql) override {
        long long changed = 0;
        TextReader reader(sql);
        while (TStatementHandle statement = PrepareNext(reader))
            changed += Run(std::move(statement));
        return changed;
    }

    std::unique_ptr<TCursor> Open(const std::string& sql) override {
        TextReader reader(sql);
        while (TStatementHandle statement = PrepareNext(reader)) {
            if (HasStatementFrom(sql, static_cast<std::size_t>(reader.next - sql.data()),
                                 SqliteDialect())) {
                Run(std::move(statement));
            } else if (sqlite3_column_count(statement.get()) == 0) {
                Run(std::move(statement));
                throw EDatabaseError("The statement was carried out, but it returns no result set");
            } else {
                return std::make_unique<TSqliteCursor>(std::move(statement), db_.get());
            }
        }
        throw EDatabaseError("No SQL statement available");
    }

    bool Connected() const override { return true; }
    const TSqlDialect& Dialect() const override { return SqliteDialect(); }
    void Cancel() override { sqlite3_interrupt(db_.get()); }

private:
    struct TextReader {
        explicit TextReader(const std::string& sql)
            : next(sql.data()), end(sql.data() + sql.size()),
              count(static_cast<int>(SplitStatements(sql, SqliteDialect()).size())) {}
        const char* next;
        const char* end;
        int count;
        int number = 0;
    };

    TStatementHandle PrepareNext(TextReader& reader) {
        while (reader.next < reader.end) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            const int rc = sqlite3_prepare_v2(
                db_.get(), reader.next, static_cast<int>(reader.end - reader.next), &raw, &tail);
            TStatementHandle statement(raw);
            if (rc != SQLITE_OK)
                RaiseSqliteError(db_.get());
            reader.next = tail;
            if (statement) {
                RefuseParameters(statement.get());
                StatementStarts(++reader.number, reader.count);
                return statement;
            }
        }
        return nullptr;
    }

    // Steps the statement to its end; the rows it changed itself (0 for a query or a definition).
    long long Run(TStatementHandle statement) {
        const sqlite3_int64 before = sqlite3_total_changes64(db_.get());
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            RaiseSqliteError(db_.get());
        statement.reset();
        return sqlite3_total_changes64(db_.get()) == before ? 0 : sqlite3_changes64(db_.get());
    }

    TSqliteHandle db_;
};
} // namespace

void RaiseSqliteError(sqlite3* db) {
    throw EDatabaseError(sqlite3_errmsg(db), std::to_string(sqlite3_extended_errcode(db)));
}

std::unique_ptr<TDriverConnection> TSqliteDriver::Connect(const TAliasDef& alias,
                                                          const std::string&, const std::string&,
                                                          const TCancelSignal&) const {
    const std::string path = alias.Key("PATH");
    if (path.empty())
        throw EDatabaseError("Alias '" + alias.Name + "' has no PATH key naming its database file");
    // A mistyped PATH must not become a new, empty database that statements then write into.
    const bool create = SameText(alias.Key("CREATE"), "YES");
    if (!create && !std::filesystem::exists(path))
        throw EDatabaseError("The database file " + path + " of alias '" + alias.Name +
                             "' does not exist; mend the alias's PATH, or add CREATE = YES to "
                             "make a new database there");
    sqlite3* raw = nullptr;
    // One thread uses a connection at a time (the layer's contract), so the engine need not lock.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    TSqliteHandle db(raw);
    if (rc != SQLITE_OK)
        RaiseOpenError(db.get(), path);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return std::make_unique<TSqliteConnection>(std::move(db));
}
