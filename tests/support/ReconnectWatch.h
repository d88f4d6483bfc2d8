#pragma once
#include "RunningCall.h"

#include <algorithm>
#include <chrono>
#include <functional>

// A wait for the calls of a command whose connection is lost under it: `act` runs once, as the
// reconnect that follows makes its second attempt (the first having found no server), and
// `attemptsSeen` keeps the highest attempt the wait saw. The hook must not outlive either.
inline TWaitHook ActOnSecondAttempt(const std::function<void(TRunningCall&)>& act,
                                    int& attemptsSeen) {
    return [&act, &attemptsSeen](TRunningCall& call) {
        bool acted = false;
        while (!call.WaitEnded(std::chrono::milliseconds(10))) {
            const int attempt = call.Progress().ReconnectAttempt;
            attemptsSeen = std::max(attemptsSeen, attempt);
            if (!acted && call.Kind() == TCallKind::Connect && attempt >= 2) {
                acted = true;
                act(call);
            }
        }
    };
}
