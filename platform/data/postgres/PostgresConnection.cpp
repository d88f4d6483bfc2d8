#include "PostgresConnection.h"

#include "PostgresCursor.h"
#include "PostgresStream.h"
#include "SqlScan.h"

#include <string>

namespace {
// A query's command status counts the rows it returned, which it did not change.
bool OnlyReads(PGresult* result) {
    const std::string status = PQcmdStatus(result);
    return PQresultStatus(result) == PGRES_TUPLES_OK &&
           (status.starts_with("SELECT") || status.starts_with("FETCH"));
}
} // namespace

long long TPostgresConnection::Execute(const std::string& sql) {
    TPostgresStream stream(conn_.get(), sql);
    long long changed = -1; // unknown until a statement's command status tells
    const int statements = static_cast<int>(SplitStatements(sql, PostgresDialect()).size());
    int number = 1;
    StatementStarts(number, statements);
    while (const TPgResult result = stream.Next()) {
        if (PQresultStatus(result.get()) != PGRES_SINGLE_TUPLE && number < statements)
            StatementStarts(++number, statements); // each statement ends in one result
        const std::string count = OnlyReads(result.get()) ? "0" : PQcmdTuples(result.get());
        if (!count.empty())
            changed = (changed < 0 ? 0 : changed) + std::stoll(count);
    }
    return changed;
}

// A request the server cannot take changes nothing: the statement then runs to its end.
void TPostgresConnection::Cancel() {
    char reason[256];
    if (cancel_)
        PQcancel(cancel_.get(), reason, sizeof reason);
}

std::unique_ptr<TCursor> TPostgresConnection::Open(const std::string& sql) {
    // The last statement goes on its own, so its result can stream while nothing follows it.
    const std::vector<TSqlStatement> statements = SplitStatements(sql, PostgresDialect());
    if (statements.size() < 2)
        return std::make_unique<TPostgresCursor>(conn_.get(), sql);
    const std::size_t lastBegin = statements.back().Begin;
    Execute(sql.substr(0, lastBegin));
    StatementStarts(static_cast<int>(statements.size()), static_cast<int>(statements.size()));
    return std::make_unique<TPostgresCursor>(conn_.get(), sql.substr(lastBegin));
}
