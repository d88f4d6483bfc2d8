#include "PostgresCancel.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct TPgCanceller::TRequest::TState {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
};

TPgCanceller::TPgCanceller(PGconn* conn) : cancel_(PQgetCancel(conn), PQfreeCancel) {}

bool TPgCanceller::TRequest::WaitAnswered(std::chrono::milliseconds time) const {
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    return state_->answered.wait_for(lock, time, [this] { return state_->done; });
}

// Detached: a request that never gets its answer must hold up neither the program's end nor the
// connection's. A refused request changes nothing: the statement then runs to its end.
TPgCanceller::TRequest TPgCanceller::Send() const {
    TRequest request;
    if (!cancel_)
        return request;
    request.state_ = std::make_shared<TRequest::TState>();
    std::thread([cancel = cancel_, state = request.state_] {
        char reason[256];
        PQcancel(cancel.get(), reason, sizeof reason);
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->answered.notify_all();
    }).detach();
    return request;
}
