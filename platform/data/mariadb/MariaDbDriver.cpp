/*
 * Turns an alias and a login into a live session: the alias gives the target, one of its nodes is
 * connected, and the connection takes over handle and target.
 */
#include "MariaDbDriver.h"

#include "MariaDbConnect.h"
#include "MariaDbConnection.h"

std::unique_ptr<TDriverConnection> TMariaDbDriver::Connect(const TAliasDef& alias,
                                                           const std::string& userName,
                                                           const std::string& password,
                                                           const TCancelSignal& cancel) const {
    TMariaDbTarget target = MariaDbTarget(alias);
    // The connection keeps its own copy; this one wipes its password on return.
    const TMariaDbLogin login(userName, password);
    TMysqlHandle mysql =
        ConnectMariaDb(target, login, cancel, TConnectDeadline(target.TimeoutSeconds));
    return std::make_unique<TMariaDbConnection>(std::move(mysql), std::move(target), login);
}
