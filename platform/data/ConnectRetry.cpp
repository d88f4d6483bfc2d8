#include "ConnectRetry.h"

#include "CancelSignal.h"
#include "ConnectFailures.h"
#include "DatabaseError.h"
#include "Timing.h"

#include <cerrno>
#include <poll.h>
#include <system_error>

namespace {
// Waits out the pause, or less once the cancel is raised; true when it was.
bool CancelledWithin(const TCancelSignal& cancel, std::chrono::milliseconds pause) {
    pollfd fd{cancel.Fd(), POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&fd, 1, static_cast<int>(pause.count()));
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        // Not strerror: this runs on a call thread, and strerror's text is shared.
        throw EDatabaseError("Cannot wait for the server: " +
                             std::system_category().message(errno));
    return ready > 0;
}
} // namespace

void RetryConnect(const TCancelSignal& cancel, const TConnectDeadline& deadline,
                  const std::function<void(int number)>& attempt,
                  const std::function<bool(const EDatabaseError&)>& lasting) {
    std::chrono::milliseconds pause = kRetryFirstPause;
    for (int number = 1;; ++number) {
        try {
            attempt(number);
            return;
        } catch (const EDatabaseError& failure) {
            if (lasting(failure))
                throw;
            // A cancel is told as such even when the time is up as well.
            const std::chrono::milliseconds left = deadline.Left();
            const bool room = left.count() < 0 || left > pause;
            if (CancelledWithin(cancel, room ? pause : std::chrono::milliseconds(0)))
                throw ConnectCancelled();
            if (!room)
                throw ReconnectGivenUp(deadline.Seconds(), number, failure);
        }
        pause = std::min(pause * 2, kRetryLongestPause);
    }
}
