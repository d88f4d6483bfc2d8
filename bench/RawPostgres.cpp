// The baselines on PostgreSQL: libpq in single-row mode, no layer, no model.

#include "Cases.h"
#include "Harness.h"
#include "Tables.h"

#include "postgres/PostgresHandles.h"

#include <libpq-fe.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {
// The password comes from PGPASSWORD, as libpq reads it.
TPgConnHandle Connect(const std::string& connect) {
    TPgConnHandle conn(PQconnectdb(connect.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
}

struct TRead {
    long long Rows = 0;
    std::size_t Bytes = 0;
};

// Sends the statement in single-row mode and reads every value of at most maxRows rows; a
// result left unread is cancelled and drained after the clock has stopped.
TRead StreamAndRead(PGconn* conn, long long maxRows, double& took, double& checksum) {
    const double start = Now();
    if (!PQsendQuery(conn, kSelectAll.c_str()) || !PQsetSingleRowMode(conn))
        throw std::runtime_error(PQerrorMessage(conn));
    TRead read;
    bool ended = false;
    while (read.Rows < maxRows) {
        const TPgResult row(PQgetResult(conn));
        const ExecStatusType status = row ? PQresultStatus(row.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK) {
            ended = true;
            break;
        }
        if (status != PGRES_SINGLE_TUPLE)
            throw std::runtime_error(PQerrorMessage(conn));
        const int columns = PQnfields(row.get());
        for (int column = 0; column < columns; ++column) {
            if (PQgetisnull(row.get(), 0, column))
                continue;
            checksum += PQgetvalue(row.get(), 0, column)[0];
            read.Bytes += static_cast<std::size_t>(PQgetlength(row.get(), 0, column));
        }
        ++read.Rows;
    }
    took = Now() - start;
    if (!ended) {
        PGcancel* cancel = PQgetCancel(conn);
        char reason[256];
        PQcancel(cancel, reason, sizeof reason);
        PQfreeCancel(cancel);
    }
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
    return read;
}
} // namespace

// Send, then read the rows of the grid's first block.
void PostgresFirstBlock(TCaseArgs& args) {
    const TPgConnHandle conn = Connect(args.Param(0));
    const long long rows = args.Number(1);
    TSamples samples;
    double checksum = 0;
    for (long long run = 0; run <= args.Number(2); ++run) {
        double took = 0;
        StreamAndRead(conn.get(), rows, took, checksum);
        if (run > 0)
            samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("checksum", checksum);
}

// Send, then read every row to the end.
void PostgresScroll(TCaseArgs& args) {
    const TPgConnHandle conn = Connect(args.Param(0));
    TSamples samples;
    double checksum = 0;
    TRead read;
    for (long long run = 0; run < args.Number(1); ++run) {
        double took = 0;
        read = StreamAndRead(conn.get(), std::numeric_limits<long long>::max(), took, checksum);
        samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("rows", static_cast<double>(read.Rows));
    Report("value_bytes", static_cast<double>(read.Bytes));
    Report("checksum", checksum);
}
