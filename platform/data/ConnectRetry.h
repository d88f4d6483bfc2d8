#pragma once
#include "ConnectDeadline.h"

#include <functional>

class EDatabaseError;
class TCancelSignal;

// Connects again after a loss as a failover needs it: for some seconds no server may take the
// session (the old primary is gone, the standby not yet promoted), so one attempt is not enough.
// Runs attempt(number, deadline), numbered from 1, until one returns; after each failure it
// pauses a little longer than before. Gives up at once once the cancel is raised, during a pause
// too (ConnectCancelled), and when the deadline leaves no room for another attempt, raising then
// how long and how often it tried, with the last attempt's failure. A failure that `lasting`
// holds will not pass (the server refused the login itself) is raised as it is, at once: trying
// again only counts failed logins against the user. On the call thread.
void RetryConnect(const TCancelSignal& cancel, const TConnectDeadline& deadline,
                  const std::function<void(int number)>& attempt,
                  const std::function<bool(const EDatabaseError&)>& lasting);
