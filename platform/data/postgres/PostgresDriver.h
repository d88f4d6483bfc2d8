#pragma once
#include "Driver.h"

// A PostgreSQL server reached through libpq. An alias's CONNECT key is a libpq connection string
// (host, port, dbname, sslmode, service …); the login's user name and password are handed to
// libpq as parameters of their own and win over the string's. Takes a login. The connect is
// libpq's non-blocking one, abandoned when the cancel signal is raised.
class TPostgresDriver : public TEngineDriver {
public:
    bool TakesUserName(const TAliasDef&) const override { return true; }
    const TSqlDialect& Dialect(const TAliasDef&) const override { return PostgresDialect(); }
    std::unique_ptr<TDriverConnection> Connect(const TAliasDef& alias, const std::string& userName,
                                               const std::string& password,
                                               const TCancelSignal& cancel) const override;
};
