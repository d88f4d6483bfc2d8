#include "OdbcLink.h"

#include "OdbcErrors.h"

namespace {
enum class TLinkState { Alive, Dead, Unknown };

// What the driver knows of its link; Unknown when it cannot tell.
TLinkState LinkState(SQLHDBC dbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return TLinkState::Unknown;
    return dead == SQL_CD_TRUE ? TLinkState::Dead : TLinkState::Alive;
}
} // namespace

// The SQLSTATE and the link disagree both ways: a Galera node without quorum refuses statements
// with 08S01 on a live link, and some drivers report a dropped link under a general SQLSTATE.
// The driver's own answer decides where it gives one.
SQLRETURN TOdbcLink::Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return rc;
    const EDatabaseError error = DiagnosticError(type, handle);
    const TLinkState link = LinkState(dbc_);
    if (IsConnectionLoss(error)) {
        lost_ = link != TLinkState::Alive;
    } else if (link == TLinkState::Dead) {
        lost_ = true; // the driver's text may not say so (MariaDB: "Syntax error …")
        throw EDatabaseError(error.Message() + "\nThe connection to the database is lost",
                             error.EngineCode());
    }
    throw error;
}

TOdbcLink::~TOdbcLink() {
    const TLock lock(cancelMutex_);
    if (canceller_.joinable())
        canceller_.join();
}

// The running statement stays while its request is on its way: TRunning lets go of it under the
// same lock.
void TOdbcLink::Cancel() {
    const TLock lock(cancelMutex_);
    if (cancelling_)
        return;
    if (canceller_.joinable())
        canceller_.join(); // a request that has ended
    cancelling_ = true;
    canceller_ = std::thread([this] {
        {
            const TLock running(runningMutex_);
            if (running_)
                SQLCancel(running_); // a request the driver cannot take leaves the call to run on
        }
        cancelling_ = false;
    });
}

TOdbcLink::TRunning::TRunning(TOdbcLink& link, SQLHSTMT statement) : link_(link) {
    const TLock lock(link_.runningMutex_);
    link_.running_ = statement;
}

TOdbcLink::TRunning::~TRunning() {
    const TLock lock(link_.runningMutex_);
    link_.running_ = nullptr;
}
