#pragma once
#include "Driver.h"

// The embedded engine: an alias's PATH key names the database file, which must exist unless the
// alias says CREATE = YES. Takes no login. Opening a file is quick, so a connect is never
// abandoned.
class TSqliteDriver : public TEngineDriver {
public:
    bool TakesUserName(const TAliasDef&) const override { return false; }
    const TSqlDialect& Dialect(const TAliasDef&) const override { return SqliteDialect(); }
    std::unique_ptr<TDriverConnection> Connect(const TAliasDef& alias, const std::string& userName,
                                               const std::string& password,
                                               const TCancelSignal& cancel) const override;
};
