#pragma once
#include "Driver.h"

// Any database with an ODBC driver, through unixODBC. An alias's CONNECT key is an ODBC
// connection string ("DRIVER={…};SERVER=…" or "DSN=name"). An alias with a USER NAME key takes
// a login, whose user name and password are added to the string as UID and PWD.
class TOdbcDriver : public TEngineDriver {
public:
    bool TakesUserName(const TAliasDef& alias) const override;
    // Known by the DRIVER named in CONNECT; the connection learns it from the engine itself.
    const TSqlDialect& Dialect(const TAliasDef& alias) const override;
    // SQLDriverConnect has no way to be given up on, so the cancel is not looked at, and a
    // driver may keep the login timeout only in part (MariaDB's bounds the TCP connect alone).
    std::unique_ptr<TDriverConnection> Connect(const TAliasDef& alias, const std::string& userName,
                                               const std::string& password,
                                               const TCancelSignal& cancel) const override;
    std::optional<std::chrono::seconds> ConnectLimit(const TAliasDef& alias) const override {
        return std::chrono::seconds(alias.ConnectTimeout());
    }
};
