#pragma once
#include "SqlDialect.h"

#include <string>

// What the connection knows of the engine behind an ODBC driver, by the name the driver gives it
// (SQL_DBMS_NAME) or, before connecting, the driver's own name: how it quotes, and whether it
// runs a text of several statements as one batch.
struct TOdbcEngine {
    enum class TBatches {
        Never,     // the text is split into statements by the dialect
        Always,    // SQL Server and Sybase
        IfEnabled, // MariaDB and MySQL, with the connection's multi-statement option
    };
    const TSqlDialect* Dialect;
    TBatches Batches;
};

TOdbcEngine OdbcEngine(const std::string& dbmsName);
