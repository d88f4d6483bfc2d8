#include "MariaDbErrors.h"

#include <errmsg.h>
#include <mysqld_error.h>

EDatabaseError MariaDbError(MYSQL* mysql) {
    return EDatabaseError(mysql_error(mysql), mysql_sqlstate(mysql));
}

bool LosesConnection(unsigned int error) {
    return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST ||
           error == CR_SERVER_LOST_EXTENDED || error == ER_CONNECTION_KILLED ||
           error == ER_SERVER_SHUTDOWN;
}

// 28000 is the SQLSTATE of a refused user or password; 42000 with ER_DBACCESS_DENIED_ERROR's
// text names a database the user may not use.
bool RefusesTheMariaDbLogin(const EDatabaseError& failure) {
    return failure.EngineCode() == "28000" ||
           failure.Message().find("Access denied for user") != std::string::npos;
}
