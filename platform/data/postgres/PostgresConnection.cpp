#include "PostgresConnection.h"

#include "PostgresCursor.h"
#include "PostgresScan.h"
#include "PostgresStream.h"

#include <string>

long long TPostgresConnection::Execute(const std::string& sql) {
    TPostgresStream stream(conn_.get(), sql);
    long long changed = -1; // unknown until a statement's command status tells
    while (const TPgResult result = stream.Next()) {
        const std::string count = PQcmdTuples(result.get());
        if (!count.empty())
            changed = (changed < 0 ? 0 : changed) + std::stoll(count);
    }
    return changed;
}

std::unique_ptr<TCursor> TPostgresConnection::Open(const std::string& sql) {
    // The last statement goes on its own, so its result can stream while nothing follows it.
    const TLastStatement split = SplitLastStatement(sql);
    if (!split.Leading.empty())
        Execute(split.Leading);
    return std::make_unique<TPostgresCursor>(conn_.get(), split.Last);
}
