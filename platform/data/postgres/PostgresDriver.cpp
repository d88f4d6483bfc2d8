#include "PostgresDriver.h"

#include "CancelSignal.h"
#include "DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresErrors.h"
#include "PostgresHandles.h"

#include <cerrno>
#include <poll.h>
#include <system_error>

namespace {
// Waits until libpq's socket is ready the way the last poll asked, or the cancel is raised.
void AwaitSocket(PGconn* conn, PostgresPollingStatusType wanted, const TCancelSignal& cancel) {
    pollfd fds[] = {
        {PQsocket(conn), static_cast<short>(wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
        {cancel.Fd(), POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
        if (errno != EINTR)
            // Not strerror: this runs on a call thread, and strerror's text is shared.
            throw EDatabaseError("Cannot wait for the server: " +
                                 std::system_category().message(errno));
    }
    if (fds[1].revents != 0)
        throw EDatabaseError("The connection attempt was cancelled before the server answered");
}

// libpq's non-blocking connect, so a server that never answers can be given up on.
void AwaitConnected(PGconn* conn, const TCancelSignal& cancel) {
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_FAILED || status == PGRES_POLLING_OK)
            break;
        AwaitSocket(conn, status, cancel);
        status = PQconnectPoll(conn);
    }
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(ConnectionMessage(conn));
}
} // namespace

std::unique_ptr<TDriverConnection> TPostgresDriver::Connect(const TAliasDef& alias,
                                                            const std::string& userName,
                                                            const std::string& password,
                                                            const TCancelSignal& cancel) const {
    const std::string connect = alias.Key("CONNECT");
    // libpq expands the first dbname value as a connection string; keywords after it override
    // what the string says, and empty values are skipped, so an empty login leaves it alone.
    const char* const keywords[] = {"dbname", "user", "password", "client_encoding", nullptr};
    const char* const values[] = {connect.c_str(), userName.c_str(), password.c_str(), "UTF8",
                                  nullptr};
    TPgConnHandle conn(PQconnectStartParams(keywords, values, 1));
    if (!conn)
        throw EDatabaseError("Not enough memory to connect to alias '" + alias.Name + "'");
    if (PQstatus(conn.get()) == CONNECTION_BAD)
        throw EDatabaseError(ConnectionMessage(conn.get()));
    AwaitConnected(conn.get(), cancel);
    return std::make_unique<TPostgresConnection>(std::move(conn));
}
