/*
 * Waits in one poll on the connecting socket and the cancel's descriptor together, so a cancel
 * wakes the wait at once.
 */
#include "ConnectWait.h"

#include "CancelSignal.h"
#include "ConnectFailures.h"

#include <cerrno>
#include <poll.h>
#include <system_error>

short AwaitConnectSocket(int socket, short events, const TCancelSignal& cancel, int milliseconds) {
    pollfd fds[] = {{socket, events, 0}, {cancel.Fd(), POLLIN, 0}};
    int ready = 0;
    do {
        ready = poll(fds, 2, milliseconds);
        if (ready < 0 && errno != EINTR)
            // Not strerror: this runs on a call thread, and strerror's text is shared.
            throw EDatabaseError("Cannot wait for the server: " +
                                 std::system_category().message(errno));
    } while (ready < 0);
    // Checked before the socket: when both are ready, the cancel wins.
    if (fds[1].revents != 0)
        throw ConnectCancelled();
    if (ready == 0)
        return 0;
    // May hold POLLERR or POLLHUP, which poll reports unasked.
    return fds[0].revents;
}
