#include "PostgresDriver.h"

#include "CancelSignal.h"
#include "DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresErrors.h"
#include "PostgresHandles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <poll.h>
#include <string_view>
#include <system_error>

namespace {
using TClock = std::chrono::steady_clock;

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

// Waits until libpq's socket is ready the way the last poll asked, the cancel is raised, or the
// time is up.
void AwaitSocket(PGconn* conn, PostgresPollingStatusType wanted, const TCancelSignal& cancel,
                 std::optional<TClock::time_point> deadline, int seconds) {
    pollfd fds[] = {
        {PQsocket(conn), static_cast<short>(wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
        {cancel.Fd(), POLLIN, 0}};
    int ready = 0;
    do {
        const auto left = deadline ? std::chrono::ceil<std::chrono::milliseconds>(
                                         std::max(*deadline - TClock::now(), TClock::duration()))
                                   : std::chrono::milliseconds(-1);
        ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            // Not strerror: this runs on a call thread, and strerror's text is shared.
            throw EDatabaseError("Cannot wait for the server: " +
                                 std::system_category().message(errno));
    } while (ready < 0);
    if (fds[1].revents != 0)
        throw EDatabaseError("The connection attempt was cancelled before the server answered");
    if (ready == 0)
        throw EDatabaseError("The server did not answer within " + std::to_string(seconds) +
                             (seconds == 1 ? " second" : " seconds") +
                             ", so the connection attempt was given up; nothing reached the "
                             "database. A slow server needs a larger CONNECT TIMEOUT in the "
                             "alias");
}

// libpq's non-blocking connect, so a server that never answers can be given up on.
void AwaitConnected(PGconn* conn, const TCancelSignal& cancel, int seconds) {
    const std::optional<TClock::time_point> deadline =
        seconds > 0 ? std::optional(TClock::now() + std::chrono::seconds(seconds)) : std::nullopt;
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_FAILED || status == PGRES_POLLING_OK)
            break;
        AwaitSocket(conn, status, cancel, deadline, seconds);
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
    AwaitConnected(conn.get(), cancel, TimeoutSeconds(alias, connect));
    return std::make_unique<TPostgresConnection>(std::move(conn));
}
