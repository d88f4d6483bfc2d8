#include "OdbcLink.h"

#include "OdbcErrors.h"

namespace {
// Some drivers report a dropped link under a general SQLSTATE; the connection itself then knows.
bool ConnectionDead(SQLHDBC dbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}
} // namespace

SQLRETURN TOdbcLink::Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return rc;
    const EDatabaseError error = DiagnosticError(type, handle);
    if (IsConnectionLoss(error)) {
        lost_ = true;
    } else if (ConnectionDead(dbc_)) {
        lost_ = true; // the driver's text may not say so (MariaDB: "Syntax error …")
        throw EDatabaseError(error.Message() + "\nThe connection to the database is lost",
                             error.EngineCode());
    }
    throw error;
}

void TOdbcLink::Cancel() {
    const std::lock_guard lock(runningMutex_);
    if (running_)
        SQLCancel(running_); // a request the driver cannot take leaves the call to run on
}

TOdbcLink::TRunning::TRunning(TOdbcLink& link, SQLHSTMT statement) : link_(link) {
    const std::lock_guard lock(link_.runningMutex_);
    link_.running_ = statement;
}

TOdbcLink::TRunning::~TRunning() {
    const std::lock_guard lock(link_.runningMutex_);
    link_.running_ = nullptr;
}
