#pragma once
#include <sql.h>
#include <sqlext.h>

#include <memory>

// ODBC handles owned the usual way. A connection handle is disconnected before it is freed.
template <SQLSMALLINT Type> struct TOdbcFree {
    void operator()(SQLHANDLE handle) const { SQLFreeHandle(Type, handle); }
};
struct TOdbcDisconnect {
    void operator()(SQLHDBC dbc) const {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
};
using TOdbcEnvHandle = std::unique_ptr<void, TOdbcFree<SQL_HANDLE_ENV>>;
using TOdbcDbcHandle = std::unique_ptr<void, TOdbcDisconnect>;
using TOdbcStmtHandle = std::unique_ptr<void, TOdbcFree<SQL_HANDLE_STMT>>;
