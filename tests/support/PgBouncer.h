#pragma once
#include "LoopbackServer.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class TPgCluster;

// A throwaway pgbouncer in front of a test cluster: every database of the cluster under its own
// name, on a free loopback port, its folder a temporary directory. Each database and user gets
// one server connection, so a client takes the session the one before it left. Started when
// made; ended and removed when destroyed. Run as root, it runs as the postgres system user, as
// pgbouncer refuses root.
class TPgBouncer {
public:
    enum class TPooling { Transaction, Session };
    // A user pgbouncer lets in with the password, which it also gives the server.
    struct TLogin {
        std::string Name;
        std::string Password;
    };

    // The admin console (the database "pgbouncer") takes the users named in `admins`. A
    // client's startup parameters named in `ignored` ("options") are dropped, not refused.
    TPgBouncer(const TPgCluster& cluster, TPooling pooling, const std::vector<TLogin>& logins,
               const std::string& admins, const std::string& ignored = {});
    ~TPgBouncer();
    TPgBouncer(const TPgBouncer&) = delete;
    TPgBouncer& operator=(const TPgBouncer&) = delete;

    // A libpq connection string for a database behind it, or for its console.
    std::string ConnectString(const std::string& database) const;
    // What psql prints of the SQL, unaligned, its column names first, run through pgbouncer as
    // the login, on the database named, with more of libpq's keywords ("application_name=x").
    std::string Query(const TLogin& login, const std::string& database, const std::string& sql,
                      const std::string& keywords = {}) const;

private:
    TLoopbackServer server_{"vedrun-pgbouncer-XXXXXX", SIGTERM, "postgres"};
};
