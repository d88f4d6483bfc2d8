#pragma once
#include "LoopbackServer.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>

class TPgCluster;

// A throwaway pgpool-II in streaming-replication mode with a test cluster as its one primary,
// on a free loopback port, its folder a temporary directory; no health checks, no watchdog.
// Or in front of a primary and its standby, with health checks and a failover.
// Logins pass through to the cluster, which must trust loopback (TPgCluster::TrustLoopback):
// without a password file of its own pgpool cannot answer the server's password exchange.
// Started when made; ended and removed when destroyed. Run as root, it runs as the postgres
// system user.
class TPgPool {
public:
    explicit TPgPool(const TPgCluster& primary);
    // In front of a primary and its streaming standby, as sites run it: reads are balanced over
    // both, a health check looks at each every second, and once the primary fails, pgpool's
    // failover_command promotes the standby, which then takes every session.
    TPgPool(const TPgCluster& primary, const TPgCluster& standby);
    ~TPgPool();
    TPgPool(const TPgPool&) = delete;
    TPgPool& operator=(const TPgPool&) = delete;

    // A libpq connection string for a database behind it.
    std::string ConnectString(const std::string& database) const;
    // Ends it at once, its children with it, so its clients find their connections closed; from
    // any thread.
    void Crash() const;

private:
    // backends: the configuration's lines for the servers behind it and their checks.
    explicit TPgPool(const std::string& backends);

    TLoopbackServer server_{"vedrun-pgpool-XXXXXX", SIGINT, "postgres"};
};
