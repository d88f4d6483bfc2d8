#pragma once
#include "Driver.h"

// A MariaDB or MySQL server reached through MariaDB's own client library, Connector/C. An
// alias names its server (or a Galera cluster's nodes) and database in keys of its own
// (MariaDbTarget.h); it takes a login. The connect is the library's non-blocking one, bounded by
// CONNECT TIMEOUT and abandoned when the cancel signal is raised.
class TMariaDbDriver : public TEngineDriver {
public:
    bool TakesUserName(const TAliasDef&) const override { return true; }
    const TSqlDialect& Dialect(const TAliasDef&) const override { return MariaDbDialect(); }
    std::unique_ptr<TDriverConnection> Connect(const TAliasDef& alias, const std::string& userName,
                                               const std::string& password,
                                               const TCancelSignal& cancel) const override;
};
