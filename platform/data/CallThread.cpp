#include "CallThread.h"

#include "DatabaseError.h"
#include "ScopedFlag.h"
#include "Spin.h"

#include <stdexcept>

namespace {
constexpr std::chrono::microseconds kLinger{1000};

// What a cancel means for the data: a connect that never got through can have done nothing.
const char* CancelNote(TCallKind kind) {
    return kind == TCallKind::Connect
               ? " (cancelled by the user; no connection was made, so nothing reached the "
                 "database)"
               : " (cancelled by the user; what the database had committed before the cancel "
                 "stays committed)";
}

// A cancelled call fails with the engine's text; the message adds what that means for the data.
void RaiseCancelled(const std::exception_ptr& failure, TCallKind kind) {
    try {
        std::rethrow_exception(failure);
    } catch (const EDatabaseError& error) {
        error.RaiseWithSuffix(CancelNote(kind));
    }
}
} // namespace

TCallThread::TCallThread() : thread_([this] { Loop(); }) {}

TCallThread::~TCallThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        idle_ = nullptr;
    }
    wake_.notify_all();
    thread_.join();
}

void TCallThread::Call(TCallKind kind, const std::function<void()>& work,
                       std::function<void()> cancel, const TDriverConnection* progress) {
    RefuseOverlap();
    const TScopedFlag calling(calling_);
    TRunningCall call(kind, std::move(cancel), progress);
    std::exception_ptr failure;
    unsigned long ticket = 0;
    {
        const std::lock_guard lock(mutex_);
        ticket = ++tasksGiven_;
        task_ = [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            linger_ = call.WaiterSpins(); // read first: the call is gone once ended
            call.End();
        };
    }
    wake_.notify_all();
    WaitForCall(call);
    {
        // The call is ended, but this thread may still be on its way out of it.
        SpinUntil([this, ticket] { return tasksDone_ >= ticket; }, kLinger);
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this, ticket] { return tasksDone_ >= ticket; });
    }
    if (failure && call.Cancelled())
        RaiseCancelled(failure, kind);
    if (failure)
        std::rethrow_exception(failure);
}

void TCallThread::AtEnd(std::function<void()> last) {
    const std::lock_guard lock(mutex_);
    last_ = std::move(last);
}

void TCallThread::RefuseOverlap() const {
    if (calling_)
        throw std::logic_error("Internal error: a database call started while another one on "
                               "the same database was still running");
}

void TCallThread::SetIdleWork(std::function<bool()> piece) {
    {
        const std::lock_guard lock(mutex_);
        idle_ = std::move(piece);
        ++idleGeneration_;
    }
    wake_.notify_all();
}

void TCallThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || task_ || idle_; });
        if (stopping_) {
            if (last_)
                last_();
            return;
        }
        const bool isTask = static_cast<bool>(task_);
        std::function<void()> task = std::move(task_);
        std::function<bool()> idle = isTask ? nullptr : idle_;
        const unsigned generation = idleGeneration_;
        task_ = nullptr;
        lock.unlock();
        const bool more = isTask ? (task(), true) : idle();
        lock.lock();
        tasksDone_ += isTask;
        if (!more && generation == idleGeneration_)
            idle_ = nullptr;
        wake_.notify_all();
        // Calls come in runs (a result's close, then the next open), and waking a sleeping
        // thread costs more than a short call: the next one is awaited a moment awake. Only when
        // the caller is awake too: one that sleeps, or waits for a core, would have this thread
        // keep a core from it, or from the server, on a machine of few.
        if (isTask && linger_) {
            lock.unlock();
            SpinUntil([this] { return tasksGiven_ != tasksDone_; }, kLinger);
            lock.lock();
        }
    }
}
