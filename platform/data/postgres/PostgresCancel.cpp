#include "PostgresCancel.h"

#include <condition_variable>
#include <thread>
#include <utility>

struct TPgCanceller::TRequest::TState {
    TMutex mutex;
    std::condition_variable answered;
    bool done GUARDED_BY(mutex) = false;
};

TPgCanceller::TPgCanceller(PGconn* conn) : cancel_(PQgetCancel(conn), PQfreeCancel) {}

TPgCanceller::TPgCanceller(TPgCanceller&& other) noexcept : cancel_(std::move(other.cancel_)) {
    const TLock lock(other.mutex_);
    last_ = std::move(other.last_);
}

// Only on the connection's thread, while nothing sends (a reconnect).
TPgCanceller& TPgCanceller::operator=(TPgCanceller&& other) noexcept {
    cancel_ = std::move(other.cancel_);
    TRequest last;
    {
        const TLock lock(other.mutex_);
        last = std::move(other.last_);
    }
    const TLock lock(mutex_);
    last_ = std::move(last);
    return *this;
}

bool TPgCanceller::TRequest::WaitAnswered(std::chrono::milliseconds time) const {
    if (!state_)
        return true;
    TLock lock(state_->mutex);
    return lock.WaitFor(state_->answered, time,
                        [this]() REQUIRES(state_->mutex) { return state_->done; });
}

// Detached: a request that never gets its answer must hold up neither the program's end nor the
// connection's. A refused request changes nothing: the statement then runs to its end.
TPgCanceller::TRequest TPgCanceller::Send() {
    const TLock lock(mutex_);
    if (!cancel_ || !last_.WaitAnswered(std::chrono::milliseconds(0)))
        return last_;
    last_.state_ = std::make_shared<TRequest::TState>();
    std::thread([cancel = cancel_, state = last_.state_] {
        char reason[256];
        PQcancel(cancel.get(), reason, sizeof reason);
        const TLock answered(state->mutex);
        state->done = true;
        state->answered.notify_all();
    }).detach();
    return last_;
}

void TPgCanceller::AwaitLast(std::chrono::milliseconds time) {
    TRequest last;
    {
        const TLock lock(mutex_);
        last = last_;
    }
    last.WaitAnswered(time);
}
