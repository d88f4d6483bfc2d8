#pragma once
#include "DatabaseError.h"

#include <mysql.h>

// The connection's last failure in the client library's own words, with its SQLSTATE.
EDatabaseError MariaDbError(MYSQL* mysql);
// Whether the failure left the connection lost: the server went away, closed it, or the
// socket was shut down under the call.
bool LosesConnection(unsigned int error);
// A connect the server refused for its login, which another attempt would only count against
// the user.
bool RefusesTheMariaDbLogin(const EDatabaseError& failure);
