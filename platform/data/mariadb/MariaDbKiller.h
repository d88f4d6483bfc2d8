#pragma once
#include "MariaDbConnect.h"
#include "Timing.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Stops what a session runs as the mariadb client does: KILL QUERY with the session's thread id,
// over a second connection to the same server with the same login. The request may wait on a
// server that stopped answering, so each runs on a thread of its own that holds all it uses (it
// may outlive the connection), its connect and its reads bounded; while one has no answer,
// asking again sends nothing. Owned by the connection.
class TMariaDbKiller {
public:
    // On the connection's thread, once its session is made (again): the node it is on and the
    // session's thread id.
    void Aim(const TMariaDbTarget& target, const TMariaDbNode& node, const TMariaDbLogin& login,
             unsigned long threadId);
    // From any thread; nothing before Aim.
    void Send();
    // Waits, at most the time, for the last request's answer, so that a kill asked for one
    // statement does not land on the next; on the connection's thread, before a statement goes.
    void AwaitLast(std::chrono::milliseconds time);

private:
    struct TRequest;
    struct TAnswer {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
    };
    static bool Answered(TAnswer& answer, std::chrono::milliseconds time);

    std::mutex mutex_; // guards both: the window's thread sends, the connection's aims and sends
    std::shared_ptr<const TRequest> request_;
    std::shared_ptr<TAnswer> last_;
};
