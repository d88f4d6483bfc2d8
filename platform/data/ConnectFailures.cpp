/*
 * Builds the errors for a connect that is given up and returns them unthrown, so the caller's own
 * throw raises them.
 */
#include "ConnectFailures.h"

namespace {
// Adds an "s" for any count but 1: 1 gives "1 second", 0 gives "0 seconds". Fits only nouns with a
// regular plural.
std::string Counted(int count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}
} // namespace

EDatabaseError ConnectCancelled() {
    return EDatabaseError("The connection attempt was cancelled before the server answered");
}

EDatabaseError ConnectTimedOut(int seconds) {
    return EDatabaseError("The server did not answer within " + Counted(seconds, "second") +
                          ", so the connection attempt was given up; nothing reached the "
                          "database. A slow server needs a larger CONNECT TIMEOUT in the alias");
}

// Takes only the text of `last`, not its Kind().
EDatabaseError ReconnectGivenUp(int seconds, int attempts, const EDatabaseError& last) {
    return EDatabaseError("No server took the connection within " + Counted(seconds, "second") +
                          ", in " + Counted(attempts, "attempt") +
                          " (a failover that takes longer needs a larger CONNECT TIMEOUT in the "
                          "alias); the last attempt failed: " +
                          last.Message());
}
