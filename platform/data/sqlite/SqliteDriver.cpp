#include "SqliteDriver.h"

#include "DatabaseError.h"
#include "EngineMessage.h"
#include "SqlScan.h"
#include "SqliteCursor.h"
#include "SqliteEngine.h"
#include "SqliteHandles.h"
#include "Strings.h"
#include "Timing.h"

#include <filesystem>

namespace {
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
    throw EDatabaseError(std::string("No value for parameter '") + (name ? name : "?") + "'",
                         TFailureKind::Refused);
}

// The engine compiles the statement it is given; where it reads that text as several, it runs
// them all and opens the last.
class TSqliteConnection : public TDriverConnection {
public:
    explicit TSqliteConnection(TSqliteHandle db) : db_(std::move(db)) {}

    long long RunStatement(const TStatementText& statement) override {
        long long changed = 0;
        TextReader reader(statement);
        while (TStatementHandle compiled = PrepareNext(reader))
            changed += Run(std::move(compiled), reader);
        return changed;
    }

    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override {
        TextReader reader(statement);
        while (TStatementHandle compiled = PrepareNext(reader)) {
            if (HasStatementFrom(statement.Text, reader.Offset(), SqliteDialect())) {
                Run(std::move(compiled), reader);
            } else if (sqlite3_column_count(compiled.get()) == 0) {
                Run(std::move(compiled), reader);
                throw ENoResultSet();
            } else {
                return std::make_unique<TSqliteCursor>(std::move(compiled), db_.get());
            }
        }
        throw EDatabaseError("No SQL statement available");
    }

    bool Connected() const override { return true; }
    TTransactionState Transaction() const override {
        return sqlite3_get_autocommit(db_.get()) ? TTransactionState::Idle
                                                 : TTransactionState::Open;
    }
    bool EndsTransactions() const override { return true; }
    void Commit() override { End("COMMIT"); }
    void Rollback() override { End("ROLLBACK"); }
    const TSqlDialect& Dialect() const override { return SqliteDialect(); }
    TConnectionPlace Place() override { return {"", sqlite3_db_readonly(db_.get(), "main") == 1}; }
    void Cancel() override { sqlite3_interrupt(db_.get()); }

private:
    // Where the compiling of a statement's text stands.
    struct TextReader {
        explicit TextReader(const TStatementText& statement)
            : text(statement), next(text.Text.data()), end(next + text.Text.size()) {}
        std::size_t Offset() const { return static_cast<std::size_t>(next - text.Text.data()); }
        const TStatementText& text;
        const char* next;
        const char* end;
        const char* current = nullptr; // where the statement in hand was compiled from
    };

    TStatementHandle PrepareNext(TextReader& reader) {
        while (reader.next < reader.end) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            const int rc = sqlite3_prepare_v2(
                db_.get(), reader.next, static_cast<int>(reader.end - reader.next), &raw, &tail);
            TStatementHandle statement(raw);
            reader.current = reader.next;
            if (rc != SQLITE_OK)
                Fail(reader);
            reader.next = tail;
            if (statement) {
                RefuseParameters(statement.get());
                return statement;
            }
        }
        return nullptr;
    }

    // Steps the statement to its end; the rows it changed itself (0 for a query or a definition).
    long long Run(TStatementHandle statement, const TextReader& reader) {
        const sqlite3_int64 before = sqlite3_total_changes64(db_.get());
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            Fail(reader);
        statement.reset();
        return sqlite3_total_changes64(db_.get()) == before ? 0 : sqlite3_changes64(db_.get());
    }

    void End(const char* statement) {
        if (!sqlite3_get_autocommit(db_.get()) &&
            sqlite3_exec(db_.get(), statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            RaiseSqliteError(db_.get());
    }

    // The engine's error, with the place it names in the statement's text.
    [[noreturn]] void Fail(const TextReader& reader) {
        const std::size_t begin =
            static_cast<std::size_t>(reader.current - reader.text.Text.data());
        const int offset = sqlite3_error_offset(db_.get());
        TEngineMessage message;
        message.Primary = sqlite3_errmsg(db_.get());
        message.Position =
            offset < 0 ? std::string_view::npos : begin + static_cast<std::size_t>(offset);
        throw EDatabaseError(WholeMessage(message, reader.text.Text, reader.text.Line),
                             std::to_string(sqlite3_extended_errcode(db_.get())), message.Position);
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
    const bool readOnly = alias.Flag("READ ONLY");
    const bool create = !readOnly && SameText(alias.Key("CREATE"), "YES");
    std::error_code unreadable; // a folder that cannot be looked into: the engine names it
    if (!create && !std::filesystem::exists(path, unreadable) && !unreadable)
        throw EDatabaseError("The database file " + path + " of alias '" + alias.Name +
                             "' does not exist; mend the alias's PATH, or add CREATE = YES to "
                             "make a new database there");
    SetUpSqliteEngine();
    sqlite3* raw = nullptr;
    // One thread uses a connection at a time (the layer's contract), so the engine need not lock.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    TSqliteHandle db(raw);
    if (rc != SQLITE_OK)
        RaiseOpenError(db.get(), path);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(kSqliteBusyTimeout.count()));
    return std::make_unique<TSqliteConnection>(std::move(db));
}
