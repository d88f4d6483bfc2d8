#include "OdbcEngine.h"

#include <algorithm>
#include <cctype>

namespace {
// ODBC's own marker is ?, which every dialect here refuses, as the program gives no values.
TSqlDialect WithMarkers(TSqlDialect dialect) {
    dialect.QuestionMarkers = true;
    return dialect;
}

const TSqlDialect kMariaDb = WithMarkers(MariaDbDialect());
const TSqlDialect kSqlServer{.NestedComments = true, .BracketNames = true, .QuestionMarkers = true};
const TSqlDialect kDesktopFiles{.BracketNames = true, .QuestionMarkers = true};
// pg_dump's \restrict lines are psql's, which the layer reads as psql does; its COPY data the
// layer refuses, as the driver takes none.
const TSqlDialect kPostgres = WithMarkers(PostgresDialect());
const TSqlDialect kSqlite = WithMarkers(SqliteDialect());
const TSqlDialect kStandard{.QuestionMarkers = true};

bool Names(std::string dbmsName, const char* part) {
    std::transform(dbmsName.begin(), dbmsName.end(), dbmsName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return dbmsName.find(part) != std::string::npos;
}

TOdbcEngine EngineNamed(const std::string& dbmsName) {
    if (Names(dbmsName, "MARIADB") || Names(dbmsName, "MYSQL"))
        return {.Dialect = &kMariaDb,
                .HidesCodeResults = true,
                .FailsAfterBodies = true,
                .PlacesNearLine = true};
    if (Names(dbmsName, "SQL SERVER") || Names(dbmsName, "SYBASE") ||
        Names(dbmsName, "ADAPTIVE SERVER") || Names(dbmsName, "FREETDS"))
        return {.Dialect = &kSqlServer, .Batches = true};
    if (Names(dbmsName, "ACCESS") || Names(dbmsName, "MDB"))
        return {.Dialect = &kDesktopFiles};
    if (Names(dbmsName, "POSTGRES"))
        return {.Dialect = &kPostgres};
    if (Names(dbmsName, "SQLITE"))
        return {.Dialect = &kSqlite, .MisreadsComments = true};
    return {.Dialect = &kStandard};
}
} // namespace

// The driver's file is known only once connected, and tells nothing of the dialect.
TOdbcEngine OdbcEngine(const std::string& dbmsName, const std::string& driverFile) {
    TOdbcEngine engine = EngineNamed(dbmsName);
    engine.NarrowKeepsBytes = driverFile == "psqlodbca.so";
    return engine;
}

// MariaDB's applies to each transaction the session starts, its autocommitted statements too.
std::string ReadOnlyStatement(const TOdbcEngine& engine) {
    if (engine.Dialect == &kMariaDb)
        return "SET SESSION TRANSACTION READ ONLY";
    if (engine.Dialect == &kPostgres)
        return "SET default_transaction_read_only = on";
    return {};
}

// psqlODBC sets client_encoding once it has connected and converts text by it.
std::string TextSetting(const TOdbcEngine& engine) {
    return engine.Dialect == &kPostgres ? "client_encoding" : std::string();
}

bool OnlyReads(const std::string& dbmsName) {
    return Names(dbmsName, "MDB");
}
