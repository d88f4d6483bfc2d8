#pragma once
#include "Mutex.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

// Whether a thread has done all it does, freeing what it held included.
class TThreadEnd {
public:
    void Set();
    bool Ended() const;
    // False when the moment came first.
    bool WaitUntil(std::chrono::steady_clock::time_point moment) const;

private:
    mutable TMutex mutex_;
    mutable std::condition_variable set_;
    bool ended_ GUARDED_BY(mutex_) = false;
};

// Takes the thread of a call that the layer stopped waiting for (a connect its driver does not
// give up, TCallThread::Connect). The thread holds what it uses, but for the driver and its
// library, which go as the program ends: so the end waits for every such thread, kAbandonedAtExit
// at most, and when one is still inside its driver after that, ends the process at once with the
// status it was ending with, before the libraries go (the remaining exit handlers do not run;
// what the standard streams hold is written first). Threads that ended meanwhile are joined
// here, as the next one comes. From any thread.
void LeaveUntilExit(std::thread thread, std::shared_ptr<const TThreadEnd> end);
