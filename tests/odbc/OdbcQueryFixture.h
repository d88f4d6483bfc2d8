#pragma once
#include "MariaDbServer.h"
#include "PgQueryFixture.h"

#include <string>
#include <vector>

// The test program's MariaDB server, started once before its first test: it holds the user
// drovik, whose password has non-ASCII letters and ODBC's special characters, and the database
// vedrun.
TMariaDbServer& MariaDb();
const std::string& MariaDbPassword();

// The connection DBVEDRUN and its query Iq, as for PostgreSQL, with ODBC aliases of every
// engine in the alias file:
//   MARIADB     MariaDB with the multi-statement option, so a text goes as one batch
//   MARIADB1    MariaDB without it, so a text is split into statements
//   PGODBC      the PostgreSQL cluster through psqlODBC
//   SQLITEODBC  an SQLite file under the home through the SQLite ODBC driver
//   MARIADBC    MariaDB through its own client library, not through ODBC
// The MariaDB and PostgreSQL aliases take a login as drovik; the SQLite ones take none.
class OdbcQuery : public PgQuery {
protected:
    OdbcQuery();

    // Closes the connection and points it at the alias; the login then types its password.
    void Use(const std::string& alias);
    // The aliases above, each engine once (MariaDB in both ways).
    static const std::vector<std::string>& Engines();
    // Writes the alias file: the aliases above, then these lines.
    void WriteAliases(const std::string& moreLines = {});
    std::string MariaDbConnect() const;
};
