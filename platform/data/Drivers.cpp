/*
 * Picks the engine driver for an alias by comparing its DRIVER key with four fixed names in turn.
 */
#include "DatabaseError.h"
#include "Driver.h"
#include "Strings.h"
#include "mariadb/MariaDbDriver.h"
#include "odbc/OdbcDriver.h"
#include "postgres/PostgresDriver.h"
#include "sqlite/SqliteDriver.h"

const TEngineDriver& FindDriver(const std::string& name) {
    // Static, so the returned reference outlives the call and callers share one object per engine;
    // the first call builds all four, whichever name it is given.
    static const TSqliteDriver sqlite;
    static const TPostgresDriver postgres;
    static const TOdbcDriver odbc;
    static const TMariaDbDriver mariaDb;
    if (SameText(name, "SQLITE"))
        return sqlite;
    if (SameText(name, "POSTGRES"))
        return postgres;
    if (SameText(name, "ODBC"))
        return odbc;
    if (SameText(name, "MARIADB"))
        return mariaDb;
    throw EDatabaseError("The engine has no driver '" + name +
                         "' (known: SQLITE, POSTGRES, ODBC, MARIADB)");
}
