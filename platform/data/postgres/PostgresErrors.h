#pragma once
#include "DatabaseError.h"

#include <libpq-fe.h>

#include <string>
#include <string_view>

// libpq's last message on the connection, without the line break it ends with.
std::string ConnectionMessage(const PGconn* conn);

// Whether a connect's failure is the server refusing the login itself (its password, its role,
// its database, its pg_hba.conf line), which no second attempt mends, as the server words it
// in English; a server that speaks another language is tried again as for any failure.
bool RefusesTheLogin(const EDatabaseError& failure);

// The failure a result reports: the server's whole message (primary text, the position in the
// text as a line with a caret, DETAIL, HINT, CONTEXT) with its SQLSTATE, or libpq's own text when
// the failure is the client's (a lost connection). The text is what was sent, starting on line
// firstLine of the user's text.
EDatabaseError ResultError(const PGresult* result, const PGconn* conn, std::string_view text,
                           int firstLine);
