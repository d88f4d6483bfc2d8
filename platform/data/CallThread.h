#pragma once
#include "RunningCall.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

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

    // Runs work here while the caller waits (WaitForCall); rethrows its failure. cancel is what
    // the waiting thread calls to stop it; progress, if any, tells which statement runs.
    void Call(TCallKind kind, const std::function<void()>& work, std::function<void()> cancel,
              const TDriverConnection* progress);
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
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> task_;
    std::function<bool()> idle_;
    std::function<void()> last_;
    unsigned idleGeneration_ = 0; // tells a finished piece whether its work is still the current
    // Calls handed over and calls done: the caller waits for its own to be done.
    std::atomic<unsigned long> tasksGiven_{0}; // read unlocked while the thread lingers
    std::atomic<unsigned long> tasksDone_{0};
    bool stopping_ = false;
    bool linger_ = false;  // whether to await the next call awake; the thread's own
    bool calling_ = false; // a call is being waited for; the owner's own
    std::thread thread_;
};
