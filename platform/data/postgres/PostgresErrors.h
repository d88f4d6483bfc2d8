#pragma once
#include "DatabaseError.h"

#include <libpq-fe.h>

#include <string>

// libpq's last message on the connection, without the line break it ends with.
std::string ConnectionMessage(const PGconn* conn);

// The failure a result reports: the server's primary message with its SQLSTATE, or libpq's own
// text when the failure is the client's (a lost connection).
EDatabaseError ResultError(const PGresult* result, const PGconn* conn);
