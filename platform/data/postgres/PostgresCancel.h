#pragma once
#include "Mutex.h"

#include <libpq-fe.h>

#include <chrono>
#include <memory>

// Asks the server to cancel what a connection runs, without making the asking thread wait:
// libpq's PQcancel waits until the server closes the request's own connection, which a stopped
// server, a proxy that stopped forwarding or a pooler that queued the command may never do.
// Each request runs on a thread of its own that holds all it uses, so it may outlive the
// connection and the request's sender; while one has no answer, asking again sends nothing, so
// a stuck path holds one thread and one socket, however often the user asks.
class TPgCanceller {
public:
    // On the connection's thread; the request then carries that server process's key.
    explicit TPgCanceller(PGconn* conn);
    TPgCanceller(TPgCanceller&& other) noexcept;
    TPgCanceller& operator=(TPgCanceller&& other) noexcept;
    TPgCanceller(const TPgCanceller&) = delete;
    TPgCanceller& operator=(const TPgCanceller&) = delete;

    // One request on its way: whether the server has taken it.
    class TRequest {
    public:
        // True once the server closed the request's connection (it then has the cancel, or
        // refused it), false when the time ran out first.
        bool WaitAnswered(std::chrono::milliseconds time) const;

    private:
        friend class TPgCanceller;
        struct TState;
        std::shared_ptr<TState> state_;
    };

    // From any thread. A connection without a server process's key sends nothing.
    TRequest Send();
    // Waits, at most the time, for the last request's answer, so that a cancel asked for one
    // statement does not land on the next; on the connection's thread, before a statement goes.
    void AwaitLast(std::chrono::milliseconds time);

private:
    std::shared_ptr<PGcancel> cancel_;
    TMutex mutex_; // the window's thread and the connection's both send
    TRequest last_ GUARDED_BY(mutex_);
};
