#pragma once
#include "Mutex.h"
#include "OdbcHandles.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// What the statements of one ODBC connection share: the connection handle, whether the engine
// has lost it, and the statement running now, which Cancel may reach from another thread.
// Owned by the connection; its statements and cursors never outlive it.
class TOdbcLink {
public:
    explicit TOdbcLink(SQLHDBC dbc) : dbc_(dbc) {}
    // Waits for a cancel still on its way: it uses the running statement's handle.
    ~TOdbcLink();
    TOdbcLink(const TOdbcLink&) = delete;
    TOdbcLink& operator=(const TOdbcLink&) = delete;

    SQLHDBC Dbc() const { return dbc_; }
    bool Lost() const { return lost_; }

    // Returns rc when the call succeeded (with or without information, or with no data);
    // otherwise raises the handle's diagnostics, noting first a connection the engine lost.
    SQLRETURN Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);
    // Asks the driver to stop the running statement, from a thread of the link's own: a driver
    // may wait for the server to take the request (MariaDB's connects anew to kill the statement,
    // which a server that stopped answering never lets through), and the asker is the window's
    // thread. While one request is on its way, asking again sends nothing.
    void Cancel();
    // Where the diagnostics of a statement that succeeded with information go.
    std::function<void(std::string)> OnInfo;
    // Statements go through the narrow calls, their bytes as they stand, where the driver keeps
    // them so; through the wide ones, as UTF-16, otherwise.
    bool Narrow = false;

    // Marks a statement as running while it lives, so Cancel reaches it.
    class TRunning {
    public:
        TRunning(TOdbcLink& link, SQLHSTMT statement);
        ~TRunning();
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;

    private:
        TOdbcLink& link_;
    };

private:
    SQLHDBC dbc_;
    std::atomic<bool> lost_ = false;
    TMutex runningMutex_;
    SQLHSTMT running_ GUARDED_BY(runningMutex_) = nullptr;
    TMutex cancelMutex_;
    std::thread canceller_ GUARDED_BY(cancelMutex_);
    std::atomic<bool> cancelling_ = false;
};
