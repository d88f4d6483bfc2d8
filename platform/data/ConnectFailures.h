#pragma once
#include "DatabaseError.h"

// A connect given up before the server answered, in the same words whichever gave it up: the
// driver, or the layer that no longer waits for a driver that cannot give up.
EDatabaseError ConnectCancelled();
// The connect outlasted the alias's CONNECT TIMEOUT.
EDatabaseError ConnectTimedOut(int seconds);
// No attempt to connect again after a loss got through within the alias's CONNECT TIMEOUT; the
// last one failed so.
EDatabaseError ReconnectGivenUp(int seconds, int attempts, const EDatabaseError& last);
