#pragma once
#include "OdbcHandles.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// What the statements of one ODBC connection share: the connection handle, whether the engine
// has lost it, and the statement running now, which Cancel may reach from another thread.
// Owned by the connection; its statements and cursors never outlive it.
class TOdbcLink {
public:
    explicit TOdbcLink(SQLHDBC dbc) : dbc_(dbc) {}

    SQLHDBC Dbc() const { return dbc_; }
    bool Lost() const { return lost_; }

    // Returns rc when the call succeeded (with or without information, or with no data);
    // otherwise raises the handle's diagnostics, noting first a connection the engine lost.
    SQLRETURN Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);
    void Cancel();
    // Where the diagnostics of a statement that succeeded with information go.
    std::function<void(std::string)> OnInfo;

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
    std::mutex runningMutex_;
    SQLHSTMT running_ = nullptr;
};
