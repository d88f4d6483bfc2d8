#pragma once
#include <libpq-fe.h>

class TCancelSignal;

// Drives libpq's non-blocking connect or reset (step is PQconnectPoll or PQresetPoll) to its
// end, so a server that never answers can be given up on: after `seconds` (0 waits for ever) or
// once the cancel is raised. Raises libpq's message when the connection fails.
void AwaitConnected(PGconn* conn, const TCancelSignal& cancel, int seconds,
                    PostgresPollingStatusType (*step)(PGconn*));
