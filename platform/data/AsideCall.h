#pragma once
#include "RunningCall.h"

#include <functional>
#include <string>

// Runs work that may wait long without a database (the modification log's lock) on a thread of
// its own, while the calling thread waits for it as for a database call (WaitForCall): the
// windows keep painting, and "Izvajanje" shows it and offers its cancel. The work sees the
// cancel as the call's Cancelled() and gives up by raising. Rethrows the work's failure.
void CallAside(TCallKind kind, std::string subject,
               const std::function<void(const TRunningCall& call)>& work);
