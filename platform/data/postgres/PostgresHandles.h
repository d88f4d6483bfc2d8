/*
 * Gives libpq's connections, results and cancel objects a single owner each: the unique_ptr calls
 * the matching libpq release function on destruction, and nothing when null.
 */
#pragma once
#include <libpq-fe.h>

#include <memory>

struct TPgConnCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct TPgResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TPgConnHandle = std::unique_ptr<PGconn, TPgConnCloser>;
using TPgResult = std::unique_ptr<PGresult, TPgResultClearer>;
struct TPgCancelFreer {
    void operator()(PGcancel* cancel) const { PQfreeCancel(cancel); }
};
using TPgCancelHandle = std::unique_ptr<PGcancel, TPgCancelFreer>;
