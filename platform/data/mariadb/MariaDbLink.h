#pragma once
#include "CallBook.h"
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
    TCallBook* Book = nullptr; // the connection's, for what the engine said beside a result

    MYSQL* Get() const { return Mysql.get(); }
    // The session's last failure; a failure that lost the session marks it so.
    EDatabaseError Failure();
};
