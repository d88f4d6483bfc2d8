#pragma once
#include <libpq-fe.h>

#include <chrono>
#include <memory>

// Asks the server to cancel what a connection runs, without making the asking thread wait:
// libpq's PQcancel waits until the server closes the request's own connection, which a stopped
// server, a proxy that stopped forwarding or a pooler that queued the command may never do.
// Each request runs on a thread of its own that holds all it uses, so it may outlive the
// connection and the request's sender.
class TPgCanceller {
public:
    // On the connection's thread; the request then carries that server process's key.
    explicit TPgCanceller(PGconn* conn);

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
    TRequest Send() const;

private:
    std::shared_ptr<PGcancel> cancel_;
};
