#include "PostgresDriver.h"

#include "DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresErrors.h"
#include "PostgresHandles.h"
#include "PostgresPoll.h"

#include <charconv>
#include <string>
#include <string_view>

namespace {
// libpq leaves the time of a non-blocking connect to its caller: the CONNECT string's own
// connect_timeout where it gives one (0 waits for ever, as libpq's does), else the alias's
// CONNECT TIMEOUT. A value libpq cannot read fails the connect with libpq's own message.
int TimeoutSeconds(const TAliasDef& alias, const std::string& connect) {
    int seconds = alias.ConnectTimeout();
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connect.c_str(), &error);
    PQfreemem(error);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        const std::string_view value = option->val ? option->val : "";
        if (std::string_view(option->keyword) == "connect_timeout" && !value.empty())
            std::from_chars(value.data(), value.data() + value.size(), seconds);
    }
    PQconninfoFree(options);
    return seconds;
}

// The server's own setting, after the CONNECT string's options, for READ ONLY = YES; empty (so
// skipped, and the string's own options stand) without it.
std::string Options(const TAliasDef& alias, const std::string& connect) {
    if (!alias.Flag("READ ONLY"))
        return {};
    std::string own;
    PQconninfoOption* options = PQconninfoParse(connect.c_str(), nullptr);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (std::string_view(option->keyword) == "options" && option->val)
            own = std::string(option->val) + " ";
    PQconninfoFree(options);
    return own + "-c default_transaction_read_only=on";
}

// READ ONLY = YES holds only where the server took the startup option, or where the role or
// the database makes transactions read only anyway. A pooler (pgbouncer) refuses the option
// or drops it, and a SET in the session would not hold where it pools transactions (a later
// statement runs in another client's session), which a client cannot tell: refused, never
// writable under a read-only bar.
void RequireReadOnly(PGconn* conn, const TAliasDef& alias) {
    const char* value = PQparameterStatus(conn, "default_transaction_read_only");
    if (value && std::string_view(value) == "on")
        return;
    throw EDatabaseError(
        "Alias '" + alias.Name +
        "' has READ ONLY = YES, but the server did not make the session read-only: a "
        "connection pooler between them passes no startup options, and a SET in the session "
        "would not hold where it pools transactions. Make the login read-only at the server "
        "(ALTER ROLE name SET default_transaction_read_only = on), have the pooler set it for "
        "its database (pgbouncer's connect_query), or connect to the server itself");
}

bool RefusesOptions(const EDatabaseError& error) {
    return error.Message().find("unsupported startup parameter: options") != std::string::npos;
}
} // namespace

std::unique_ptr<TDriverConnection> TPostgresDriver::Connect(const TAliasDef& alias,
                                                            const std::string& userName,
                                                            const std::string& password,
                                                            const TCancelSignal& cancel) const {
    const std::string connect = alias.Key("CONNECT");
    const int seconds = TimeoutSeconds(alias, connect);
    // libpq expands the first dbname value as a connection string; keywords after it override
    // what the string says, and empty values are skipped, so an empty login leaves it alone.
    // The application's name shows in pg_stat_activity, and behind a pooler keeps the session
    // from showing the last client's; an application_name of the alias's own wins.
    const auto start = [&](const std::string& options) {
        const char* const keywords[] = {
            "dbname", "user", "password", "client_encoding", "options", "fallback_application_name",
            nullptr};
        const char* const values[] = {connect.c_str(), userName.c_str(), password.c_str(), "UTF8",
                                      options.c_str(), "VEDRUN",         nullptr};
        TPgConnHandle conn(PQconnectStartParams(keywords, values, 1));
        if (!conn)
            throw EDatabaseError("Not enough memory to connect to alias '" + alias.Name + "'");
        if (PQstatus(conn.get()) == CONNECTION_BAD)
            throw EDatabaseError(ConnectionMessage(conn.get()));
        AwaitConnected(conn.get(), cancel, TConnectDeadline(seconds), PQconnectPoll);
        return conn;
    };
    const std::string options = Options(alias, connect);
    TPgConnHandle conn;
    try {
        conn = start(options);
    } catch (const EDatabaseError& error) {
        // A role or database read-only at the server still holds without the option.
        if (options.empty() || !RefusesOptions(error))
            throw;
        conn = start({});
    }
    if (!options.empty())
        RequireReadOnly(conn.get(), alias);
    return std::make_unique<TPostgresConnection>(std::move(conn), seconds);
}
