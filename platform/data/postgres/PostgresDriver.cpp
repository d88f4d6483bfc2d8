#include "PostgresDriver.h"

#include "DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresErrors.h"
#include "PostgresHandles.h"

std::unique_ptr<TDriverConnection> TPostgresDriver::Connect(const TAliasDef& alias,
                                                            const std::string& userName,
                                                            const std::string& password) const {
    const std::string connect = alias.Key("CONNECT");
    // libpq expands the first dbname value as a connection string; keywords after it override
    // what the string says, and empty values are skipped, so an empty login leaves it alone.
    const char* const keywords[] = {"dbname", "user", "password", "client_encoding", nullptr};
    const char* const values[] = {connect.c_str(), userName.c_str(), password.c_str(), "UTF8",
                                  nullptr};
    TPgConnHandle conn(PQconnectdbParams(keywords, values, 1));
    if (!conn)
        throw EDatabaseError("Not enough memory to connect to alias '" + alias.Name + "'");
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw EDatabaseError(ConnectionMessage(conn.get()));
    return std::make_unique<TPostgresConnection>(std::move(conn));
}
