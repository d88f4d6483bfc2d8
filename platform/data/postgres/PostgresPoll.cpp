#include "PostgresPoll.h"

#include "CancelSignal.h"
#include "ConnectFailures.h"
#include "DatabaseError.h"
#include "PostgresErrors.h"

#include <cerrno>
#include <poll.h>
#include <system_error>

namespace {
// Waits until libpq's socket is ready the way the last poll asked, the cancel is raised, or the
// time is up.
void AwaitSocket(PGconn* conn, PostgresPollingStatusType wanted, const TCancelSignal& cancel,
                 const TConnectDeadline& deadline) {
    pollfd fds[] = {
        {PQsocket(conn), static_cast<short>(wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
        {cancel.Fd(), POLLIN, 0}};
    int ready = 0;
    do {
        ready = poll(fds, 2, static_cast<int>(deadline.Left().count()));
        if (ready < 0 && errno != EINTR)
            // Not strerror: this runs on a call thread, and strerror's text is shared.
            throw EDatabaseError("Cannot wait for the server: " +
                                 std::system_category().message(errno));
    } while (ready < 0);
    if (fds[1].revents != 0)
        throw ConnectCancelled();
    if (ready == 0)
        throw ConnectTimedOut(deadline.Seconds());
}

} // namespace

void AwaitConnected(PGconn* conn, const TCancelSignal& cancel, const TConnectDeadline& deadline,
                    PostgresPollingStatusType (*step)(PGconn*)) {
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    for (;;) {
        if (status == PGRES_POLLING_FAILED || status == PGRES_POLLING_OK)
            break;
        AwaitSocket(conn, status, cancel, deadline);
        status = step(conn);
    }
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(ConnectionMessage(conn));
}
