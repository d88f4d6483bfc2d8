#pragma once
#include "ConnectDeadline.h"

#include <libpq-fe.h>

class TCancelSignal;

// Drives libpq's non-blocking connect or reset (step is PQconnectPoll or PQresetPoll) to its
// end, so a server that never answers can be given up on: at the deadline or once the cancel is
// raised. Raises libpq's message when the connection fails.
void AwaitConnected(PGconn* conn, const TCancelSignal& cancel, const TConnectDeadline& deadline,
                    PostgresPollingStatusType (*step)(PGconn*));
