#include "PostgresCancel.h"

#include <condition_variable>
#include <thread>
#include <utility>

struct TPgCanceller::TRequest::TState {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
};

TPgCanceller::TPgCanceller(PGconn* conn) : cancel_(PQgetCancel(conn), PQfreeCancel) {}

TPgCanceller::TPgCanceller(TPgCanceller&& other) noexcept
    : cancel_(std::move(other.cancel_)), last_(std::move(other.last_)) {}

// Only on the connection's thread, while nothing sends (a reconnect).
TPgCanceller& TPgCanceller::operator=(TPgCanceller&& other) noexcept {
    cancel_ = std::move(other.cancel_);
    last_ = std::move(other.last_);
    return *this;
}

bool TPgCanceller::TRequest::WaitAnswered(std::chrono::milliseconds time) const {
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    return state_->answered.wait_for(lock, time, [this] { return state_->done; });
}

// Detached: a request that never gets its answer must hold up neither the program's end nor the
// connection's. A refused request changes nothing: the statement then runs to its end.
TPgCanceller::TRequest TPgCanceller::Send() {
    const std::lock_guard lock(mutex_);
    if (!cancel_ || !last_.WaitAnswered(std::chrono::milliseconds(0)))
        return last_;
    last_.state_ = std::make_shared<TRequest::TState>();
    std::thread([cancel = cancel_, state = last_.state_] {
        char reason[256];
        PQcancel(cancel.get(), reason, sizeof reason);
        const std::lock_guard answered(state->mutex);
        state->done = true;
        state->answered.notify_all();
    }).detach();
    return last_;
}

void TPgCanceller::AwaitLast(std::chrono::milliseconds time) {
    TRequest last;
    {
        const std::lock_guard lock(mutex_);
        last = last_;
    }
    last.WaitAnswered(time);
}
