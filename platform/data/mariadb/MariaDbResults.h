#pragma once
#include "MariaDbLink.h"

// What a statement's results leave: each result the session has in hand is taken whole, its
// rows read off (they changed nothing) or its rows changed added to `changed`, so that nothing
// is left on the session. Raises the session's failure. On the call thread.
// True where the result had rows.
bool TakeResult(TMariaDbLink& link, long long& changed);
// The results after the one in hand: a CALL's, which ends with a status of its own. Returns how
// many of them had rows.
int TakeFurtherResults(TMariaDbLink& link, long long& changed);
