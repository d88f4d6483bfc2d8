/*
 * Maps a DRIVER key to its driver, ignoring case. Each driver is a single constant object made on
 * the first call and shared by all callers, so they keep no state per connection.
 */
#include "DatabaseError.h"
#include "Driver.h"
#include "Strings.h"
#include "odbc/OdbcDriver.h"
#include "postgres/PostgresDriver.h"
#include "sqlite/SqliteDriver.h"

const TEngineDriver& FindDriver(const std::string& name) {
    static const TSqliteDriver sqlite;
    static const TPostgresDriver postgres;
    static const TOdbcDriver odbc;
    if (SameText(name, "SQLITE"))
        return sqlite;
    if (SameText(name, "POSTGRES"))
        return postgres;
    if (SameText(name, "ODBC"))
        return odbc;
    throw EDatabaseError("The engine has no driver '" + name + "' (known: SQLITE, POSTGRES, ODBC)");
}
