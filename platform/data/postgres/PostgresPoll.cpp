#include "PostgresPoll.h"

#include "ConnectFailures.h"
#include "ConnectWait.h"
#include "DatabaseError.h"
#include "PostgresErrors.h"

#include <poll.h>

namespace {
// Waits until libpq's socket is ready the way the last poll asked, the cancel is raised, or the
// time is up.
void AwaitSocket(PGconn* conn, PostgresPollingStatusType wanted, const TCancelSignal& cancel,
                 const TConnectDeadline& deadline) {
    const short events = wanted == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    if (AwaitConnectSocket(PQsocket(conn), events, cancel,
                           static_cast<int>(deadline.Left().count())) == 0)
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
