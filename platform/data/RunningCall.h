#pragma once
#include "Mutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <string>

class TDriverConnection;

// What a database call does, for the window that shows it running. Log: the wait for the
// modification log (its lock, its writing), whose path the call's Subject names.
enum class TCallKind { Connect, Execute, Open, Fetch, Close, Log };

// The statement a call has reached, counted from 1, of how many its text holds (0: not counted),
// and for a script run from a file, how far into the file it has read (percent; -1 for a text);
// for a reconnect, the attempt it makes (from 1; 0 for any other call).
struct TStatementProgress {
    int Statement = 0;
    int Statements = 0;
    int FilePercent = -1;
    int ReconnectAttempt = 0;
};

// How the waiting thread may stop a call: ask the engine (Cancel), and where the engine does not
// answer, end the connection under the call (Drop; none where the connection cannot be dropped).
// Neither may wait for the engine.
struct TCallStops {
    std::function<void()> Cancel;
    std::function<void()> Drop;
};

// A database call as the thread that waits for it sees it: it ends on the call's own thread, and
// the waiting thread may ask for its progress or cancel it meanwhile. Lives on the waiting
// thread's stack for the length of the call.
class TRunningCall {
public:
    TRunningCall(TCallKind kind, TCallStops stops, const TDriverConnection* progress,
                 std::string subject = {})
        : kind_(kind), stops_(std::move(stops)), progress_(progress), subject_(std::move(subject)) {
    }
    TRunningCall(const TRunningCall&) = delete;
    TRunningCall& operator=(const TRunningCall&) = delete;

    TCallKind Kind() const { return kind_; }
    // What the call waits for, where its kind names nothing by itself (the log's path).
    const std::string& Subject() const { return subject_; }
    TStatementProgress Progress() const;
    bool Ended() const;
    // True when the call ended before the time ran out.
    bool WaitEnded(std::chrono::milliseconds time) const;
    // The same for a thread that only watches the call: it never spins, so it never stands for
    // the waiting thread (WaiterSpins).
    bool EndsWithin(std::chrono::milliseconds time) const;
    void WaitEnded() const;
    // Calls wake once the call has ended, on the call's thread (at once, here, when it has).
    void OnEnd(std::function<void()> wake);
    // Asks the engine to stop the call; it then ends with the engine's error.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    // How long ago the first cancel was asked for; zero before.
    std::chrono::milliseconds SinceCancel() const;
    // Ends the connection under a call whose cancel got no answer; the call then fails at once,
    // and what became of its statement is unknown. Nothing where the call cannot be dropped or
    // has ended.
    bool CanDrop() const { return static_cast<bool>(stops_.Drop); }
    void Drop();
    bool Dropped() const { return dropped_; }
    // Whether the waiting thread spins for the call's end right now, so it holds a core: one that
    // sleeps, or waits for a core to run on, needs one to go on.
    bool WaiterSpins() const { return spinning_; }

    // From the call's thread, last.
    void End();
    // Ends the wait for a call whose thread goes on alone: from the thread that watches it, while
    // the waiting thread still waits. Does nothing once the call has ended.
    void Abandon();
    bool Abandoned() const;

private:
    void Finish(bool abandoned) EXCLUDES(mutex_);

    using TClock = std::chrono::steady_clock;

    TCallKind kind_;
    TCallStops stops_;
    const TDriverConnection* progress_;
    std::string subject_;
    std::atomic<bool> cancelled_{false};
    std::atomic<TClock::rep> cancelledAt_{0}; // since the clock's epoch; the waiting thread's
    std::atomic<bool> dropped_{false};
    std::atomic<bool> endedLockFree_{false}; // hasEnded_, read without the lock by the spin
    mutable std::atomic<bool> spinning_{false};
    mutable TMutex mutex_;
    mutable std::condition_variable ended_;
    bool hasEnded_ GUARDED_BY(mutex_) = false;
    bool abandoned_ GUARDED_BY(mutex_) = false;
    std::function<void()> wake_ GUARDED_BY(mutex_);
};

// Waits, on the thread that made the call, until the call has ended. The layer's own wait blocks
// the thread; the toolkit installs one that keeps the windows alive and offers a cancel.
using TWaitHook = std::function<void(TRunningCall& call)>;

void SetWaitHook(TWaitHook hook);
void WaitForCall(TRunningCall& call);
