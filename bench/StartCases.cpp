// "Start": what writing the modification log adds to the engine's own execution of a statement.

#include "Cases.h"
#include "Harness.h"
#include "RawSqlite.h"

#include "AliasFile.h"
#include "Database.h"
#include "LangQuery.h"

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace {
const std::string kStatement = "UPDATE accounts SET balance = balance + 1 WHERE id = 4242";

void SetText(TQuery& query, const std::string& sql) {
    query.SQL.Clear();
    query.SQL.AddStrings(SplitLines(sql));
}

// The engine alone: sqlite3_exec of the text on a connection of its own to the same file.
class TRawExec {
public:
    explicit TRawExec(const std::string& path) : db_(OpenRawSqlite(path, SQLITE_OPEN_READWRITE)) {}

    void Exec(const std::string& sql) {
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_.get()));
    }

private:
    TSqliteHandle db_;
};

double Timed(const std::function<void()>& work) {
    const double start = Now();
    work();
    return Now() - start;
}
} // namespace

// The same one-row UPDATE, in turn: by the engine alone, by the query's ExecSQL, and by
// LoggedExecSQL (log append and its flush to disk, then ExecSQL). Each commits on its own, with
// the engine's default durability.
void StartLog(TCaseArgs& args) {
    TDatabase db;
    db.SetAliasName(args.Param(0));
    db.SetDatabaseName("DBLOG");
    db.Open();
    TLangQuery query;
    query.Name = "Iq";
    query.SetDatabaseName("DBLOG");
    SetText(query, "CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY, balance INTEGER);\n"
                   "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s LIMIT 10000)\n"
                   "INSERT OR IGNORE INTO accounts SELECT g, 0 FROM s;");
    query.ExecSQL();
    TRawExec raw(FindAlias(args.Param(0)).Key("PATH"));
    SetText(query, kStatement);

    TSamples rawSamples, execSamples, loggedSamples;
    for (long long run = 0; run <= args.Number(1); ++run) {
        const double rawTook = Timed([&] { raw.Exec(kStatement); });
        const double execTook = Timed([&] { query.ExecSQL(); });
        const double loggedTook = Timed([&] { query.LoggedExecSQL(); });
        if (run == 0)
            continue;
        rawSamples.Add(rawTook);
        execSamples.Add(execTook);
        loggedSamples.Add(loggedTook);
    }
    Report("raw_seconds", rawSamples.Median());
    Report("exec_seconds", execSamples.Median());
    Report("logged_seconds", loggedSamples.Median());
}
