#pragma once
#include "DatabaseError.h"
#include "MariaDbHandles.h"
#include "MariaDbKiller.h"

#include <atomic>

// One MariaDB session as its connection and its open result share it: the handle, whether the
// session is lost, and the kill for what it runs. Owned by the connection; used on the call
// thread, the kill and Lost from any.
struct TMariaDbLink {
    TMysqlHandle Mysql;
    std::atomic<bool> Lost{false};
    TMariaDbKiller Killer;

    MYSQL* Get() const { return Mysql.get(); }
    // The session's last failure; a failure that lost the session marks it so.
    EDatabaseError Failure();
};
