#include "CallThread.h"

#include "AbandonedThreads.h"
#include "ConnectFailures.h"
#include "DatabaseError.h"
#include "ScopedFlag.h"
#include "Spin.h"
#include "Timing.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
// What a cancel means for the data: a connect that never got through can have done nothing, and
// a statement whose connection was dropped under it may have ended either way.
const char* CancelNote(TCallKind kind, bool dropped) {
    // On a line of its own: the engine's text before it blames the server for closing the
    // connection, which the user did.
    if (dropped)
        return "\nThe connection was dropped by the user, as the server did not answer the "
               "cancel: whether the statement that ran took effect is unknown, so look at the "
               "data before running it again. The next command connects anew.";
    return kind == TCallKind::Connect
               ? " (cancelled by the user; no connection was made, so nothing reached the "
                 "database)"
               : " (cancelled by the user; what the database had committed before the cancel "
                 "stays committed)";
}

// A cancelled call fails with the engine's text; the message adds what that means for the data.
void RaiseCancelled(const std::exception_ptr& failure, const TRunningCall& call) {
    try {
        std::rethrow_exception(failure);
    } catch (const EDatabaseError& error) {
        error.RaiseWithSuffix(CancelNote(call.Kind(), call.Dropped()), TFailureKind::Cancelled);
    }
}

// What the call's thread and its waiter share: the waiting side's call, until it stops waiting,
// and whether the work has ended, which settles, under the lock, whether it was given up.
struct TCallRecord {
    explicit TCallRecord(TRunningCall& waited) : call(&waited) {}

    TMutex mutex;
    TRunningCall* call GUARDED_BY(mutex);
    std::exception_ptr failure GUARDED_BY(mutex);
    bool done GUARDED_BY(mutex) = false;
};

// A call whose wait was abandoned is given up unless its work ended meanwhile: then it ends as
// any call does, with what the work made or its own failure.
bool GivenUp(const TRunningCall& call, TCallRecord& record) {
    const TLock lock(record.mutex);
    if (!call.Abandoned() || record.done)
        return false;
    record.call = nullptr;
    return true;
}

// Abandons a connect that outlasts its limit, or a cancel, by the graces above; from a thread of
// its own, so that neither the call's thread nor the waiting one need take part.
class TConnectWatch {
public:
    TConnectWatch(TRunningCall& call, std::optional<std::chrono::seconds> limit)
        : thread_([&call, limit] { Watch(call, limit); }) {}
    ~TConnectWatch() { thread_.join(); }
    TConnectWatch(const TConnectWatch&) = delete;
    TConnectWatch& operator=(const TConnectWatch&) = delete;

private:
    static void Watch(TRunningCall& call, std::optional<std::chrono::seconds> limit) {
        using TClock = std::chrono::steady_clock;
        const std::optional<TClock::time_point> givenUp =
            limit ? std::optional(TClock::now() + *limit + kLimitGrace) : std::nullopt;
        std::optional<TClock::time_point> cancelGivenUp;
        while (!call.EndsWithin(kWatchStep)) {
            const TClock::time_point now = TClock::now();
            if (call.Cancelled() && !cancelGivenUp)
                cancelGivenUp = now + kCancelGrace;
            if ((givenUp && now >= *givenUp) || (cancelGivenUp && now >= *cancelGivenUp))
                call.Abandon();
        }
    }

    std::thread thread_;
};
} // namespace

struct TCallThread::TState {
    TMutex mutex;
    std::condition_variable wake;
    std::function<void()> task GUARDED_BY(mutex);
    std::function<bool()> idle GUARDED_BY(mutex);
    std::function<void()> last GUARDED_BY(mutex);
    // Tells a finished piece whether its work is still the current.
    unsigned idleGeneration GUARDED_BY(mutex) = 0;
    // Calls handed over and calls done: the caller waits for its own to be done.
    std::atomic<unsigned long> tasksGiven{0}; // read unlocked while the thread lingers
    std::atomic<unsigned long> tasksDone{0};
    bool stopping GUARDED_BY(mutex) = false;
    bool linger = false; // whether to await the next call awake; the thread's own
};

TCallThread::TCallThread()
    : state_(std::make_shared<TState>()), end_(std::make_shared<TThreadEnd>()),
      thread_(Start(state_, end_)) {}

std::thread TCallThread::Start(std::shared_ptr<TState> state, std::shared_ptr<TThreadEnd> end) {
    return std::thread([state = std::move(state), end = std::move(end)]() mutable {
        Loop(*state);
        state.reset();
        end->Set();
    });
}

TCallThread::~TCallThread() {
    {
        const TLock lock(state_->mutex);
        state_->stopping = true;
        state_->idle = nullptr;
    }
    state_->wake.notify_all();
    thread_.join();
}

// The new thread first: should it fail to start, the old one still serves.
void TCallThread::LeaveToItself(std::shared_ptr<void> made) {
    auto state = std::make_shared<TState>();
    auto end = std::make_shared<TThreadEnd>();
    std::thread thread = Start(state, end);
    {
        const TLock lock(state_->mutex);
        state_->stopping = true;
        state_->last = [made = std::move(made)] {};
    }
    state_->wake.notify_all();
    state_ = std::move(state);
    std::shared_ptr<const TThreadEnd> left = std::exchange(end_, std::move(end));
    LeaveUntilExit(std::exchange(thread_, std::move(thread)), std::move(left));
}

void TCallThread::Call(TCallKind kind, const std::function<void()>& work, TCallStops stops,
                       const TDriverConnection* progress) {
    Run(kind, work, std::move(stops), progress);
}

void TCallThread::Run(TCallKind kind, std::function<void()> work, TCallStops stops,
                      const TDriverConnection* progress, std::optional<TGivingUp> givingUp,
                      std::shared_ptr<void>* made) {
    RefuseOverlap();
    const TScopedFlag calling(calling_);
    TRunningCall call(kind, std::move(stops), progress);
    const auto record = std::make_shared<TCallRecord>(call);
    TState& state = *state_;
    // Before the work is handed over: a watch that cannot start leaves nothing running.
    const std::optional<TConnectWatch> watch =
        givingUp ? std::optional<TConnectWatch>(std::in_place, call, givingUp->Limit)
                 : std::nullopt;
    unsigned long ticket = 0;
    {
        const TLock lock(state.mutex);
        ticket = ++state.tasksGiven;
        state.task = [record, work = std::move(work), &state] {
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            const TLock lock(record->mutex);
            record->done = true;
            if (!record->call)
                return; // given up: nobody waits for it
            record->failure = failure;
            state.linger = record->call->WaiterSpins(); // read first: the call is gone once ended
            record->call->End();
        };
    }
    state.wake.notify_all();
    WaitForCall(call);
    if (GivenUp(call, *record)) {
        LeaveToItself(std::move(*made));
        if (call.Cancelled())
            ConnectCancelled().RaiseWithSuffix(CancelNote(kind, false), TFailureKind::Cancelled);
        throw ConnectTimedOut(static_cast<int>(givingUp->Limit->count()));
    }
    {
        // The call is ended, but this thread may still be on its way out of it.
        SpinUntil([&state, ticket] { return state.tasksDone >= ticket; }, kLinger);
        TLock lock(state.mutex);
        lock.Wait(state.wake, [&state, ticket] { return state.tasksDone >= ticket; });
    }
    std::exception_ptr failure;
    {
        const TLock lock(record->mutex);
        failure = record->failure;
    }
    if (failure && call.Cancelled())
        RaiseCancelled(failure, call);
    if (failure)
        std::rethrow_exception(failure);
}

void TCallThread::AtEnd(std::function<void()> last) {
    const TLock lock(state_->mutex);
    state_->last = std::move(last);
}

void TCallThread::RefuseOverlap() const {
    if (calling_)
        throw std::logic_error("Internal error: a database call started while another one on "
                               "the same database was still running");
}

void TCallThread::SetIdleWork(std::function<bool()> piece) {
    {
        const TLock lock(state_->mutex);
        state_->idle = std::move(piece);
        ++state_->idleGeneration;
    }
    state_->wake.notify_all();
}

void TCallThread::Loop(TState& state) {
    TLock lock(state.mutex);
    for (;;) {
        lock.Wait(state.wake, [&state]() REQUIRES(state.mutex) {
            return state.stopping || state.task || state.idle;
        });
        if (state.stopping && !state.task) {
            if (state.last)
                state.last();
            return;
        }
        const bool isTask = static_cast<bool>(state.task);
        std::function<void()> task = std::move(state.task);
        std::function<bool()> idle = isTask ? nullptr : state.idle;
        const unsigned generation = state.idleGeneration;
        state.task = nullptr;
        lock.Unlock();
        const bool more = isTask ? (task(), true) : idle();
        task = nullptr; // what the call owns goes on this thread, before it is counted done
        lock.Relock();
        state.tasksDone += isTask;
        if (!more && generation == state.idleGeneration)
            state.idle = nullptr;
        state.wake.notify_all();
        // Calls come in runs (a result's close, then the next open), and waking a sleeping
        // thread costs more than a short call: the next one is awaited a moment awake. Only when
        // the caller is awake too: one that sleeps, or waits for a core, would have this thread
        // keep a core from it, or from the server, on a machine of few.
        if (isTask && state.linger) {
            lock.Unlock();
            SpinUntil([&state] { return state.tasksGiven != state.tasksDone; }, kLinger);
            lock.Relock();
        }
    }
}
