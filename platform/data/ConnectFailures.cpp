/*
 * Builds both connect failures as values, so the caller can throw one or first add a suffix to it.
 */
#include "ConnectFailures.h"

EDatabaseError ConnectCancelled() {
    return EDatabaseError("The connection attempt was cancelled before the server answered");
}

EDatabaseError ConnectTimedOut(int seconds) {
    // A limit of 1 reads "1 second"; 0 or 30 takes the plural.
    return EDatabaseError("The server did not answer within " + std::to_string(seconds) +
                          (seconds == 1 ? " second" : " seconds") +
                          ", so the connection attempt was given up; nothing reached the "
                          "database. A slow server needs a larger CONNECT TIMEOUT in the alias");
}
