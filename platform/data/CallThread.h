#pragma once
#include "RunningCall.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class TThreadEnd;

// The thread on which one database's calls run, one at a time, so that the thread that makes a
// call (the window's) is free to wait in its event loop. Between calls it does idle work, a
// piece at a time (the rest of an open result), and a call waits at most one piece. The thread
// that owns it makes every call, and calls never overlap: one made while another is waited for
// (from a handler the wait's event loop ran) is a fault of the program and fails at once. The
// engine's connection is made, used and freed by this thread alone.
class TCallThread {
public:
    TCallThread();
    ~TCallThread();
    TCallThread(const TCallThread&) = delete;
    TCallThread& operator=(const TCallThread&) = delete;

    // Runs work here while the caller waits (WaitForCall); rethrows its failure. stops are what
    // the waiting thread calls to stop it; progress, if any, tells which statement runs.
    void Call(TCallKind kind, const std::function<void()>& work, TCallStops stops,
              const TDriverConnection* progress);
    // Runs a connect as Call runs work and returns what it made, but stops waiting for one that
    // a driver does not give up: kCancelGrace after the user cancelled it, or kLimitGrace after
    // `limit` where there is one (the driver's own bound comes first where it keeps one). Then
    // the caller goes on at once with the failure, while the attempt finishes alone on this
    // thread, which then ends, freeing what it made, and the calls after it get a new thread. So
    // `work` owns all it uses but the driver, which the program's end waits for the thread
    // to let go of (LeaveUntilExit).
    template <typename TMade>
    TMade Connect(std::function<TMade()> work, const std::function<void()>& cancel,
                  std::optional<std::chrono::seconds> limit) {
        auto slot = std::make_shared<std::optional<TMade>>();
        std::optional<TMade>* const made = slot.get();
        // The caller's hold on what is made goes to the thread if the call is given up, so that
        // whichever lets go last, that thread frees it.
        std::shared_ptr<void> held = std::move(slot);
        Run(
            TCallKind::Connect,
            [work = std::move(work), made, keep = held] { made->emplace(work()); }, {cancel, {}},
            nullptr, TGivingUp{limit}, &held);
        return std::move(**made);
    }
    // Fails while a call is waited for: for a caller that readies or changes what the call in
    // progress uses before its own call.
    void RefuseOverlap() const;
    bool Calling() const { return calling_; }
    // Work the thread does as it ends, after any call and idle work: for a destructor, which
    // neither waits in an event loop nor fails.
    void AtEnd(std::function<void()> last);
    // Work to do between calls: called again while it returns true. Null stops it; a piece
    // that runs then still ends before the next call starts.
    void SetIdleWork(std::function<bool()> piece);

private:
    struct TState;
    // The thread, which marks its end once it let go of its state, and so of what the last call
    // made.
    static std::thread Start(std::shared_ptr<TState> state, std::shared_ptr<TThreadEnd> end);
    static void Loop(TState& state);
    // The thread is left to its call, and a new one takes the calls after it; `made` goes with
    // the old one, so that it is freed there, whenever the call ends.
    void LeaveToItself(std::shared_ptr<void> made);
    // Whether a call is given up on a cancel, and after how long without one.
    struct TGivingUp {
        std::optional<std::chrono::seconds> Limit;
    };
    void Run(TCallKind kind, std::function<void()> work, TCallStops stops,
             const TDriverConnection* progress, std::optional<TGivingUp> givingUp = std::nullopt,
             std::shared_ptr<void>* made = nullptr);

    std::shared_ptr<TState> state_; // shared with the thread, which may outlive this
    bool calling_ = false;          // a call is being waited for; the owner's own
    std::shared_ptr<TThreadEnd> end_;
    std::thread thread_;
};
