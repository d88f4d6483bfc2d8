#include "AbandonedThreads.h"

#include "Timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

void TThreadEnd::Set() {
    const TLock lock(mutex_);
    ended_ = true;
    set_.notify_all();
}

bool TThreadEnd::Ended() const {
    const TLock lock(mutex_);
    return ended_;
}

bool TThreadEnd::WaitUntil(std::chrono::steady_clock::time_point moment) const {
    TLock lock(mutex_);
    return lock.WaitUntil(set_, moment, [this]() REQUIRES(mutex_) { return ended_; });
}

namespace {
struct TLeft {
    std::thread Thread;
    std::shared_ptr<const TThreadEnd> End;
};

struct TAbandoned {
    TMutex mutex;
    std::vector<TLeft> left GUARDED_BY(mutex);
};

// Never destroyed: the exit handler runs after static objects made before it have gone.
TAbandoned& Abandoned() {
    static TAbandoned* const abandoned = new TAbandoned;
    return *abandoned;
}

void AwaitAbandoned(int status, void* /*unused*/) {
    TAbandoned& abandoned = Abandoned();
    const TLock lock(abandoned.mutex);
    const auto deadline = std::chrono::steady_clock::now() + kAbandonedAtExit;
    for (const TLeft& left : abandoned.left)
        if (!left.End->WaitUntil(deadline)) {
            std::fflush(nullptr);
            std::_Exit(status);
        }
    for (TLeft& left : abandoned.left)
        left.Thread.join();
    abandoned.left.clear();
}
} // namespace

// An exit handler for each: handlers run in the reverse of their order, so the one registered
// now runs before the teardown of whatever the thread's driver set up before it.
void LeaveUntilExit(std::thread thread, std::shared_ptr<const TThreadEnd> end) {
    TAbandoned& abandoned = Abandoned();
    const TLock lock(abandoned.mutex);
    std::erase_if(abandoned.left, [](TLeft& left) {
        if (!left.End->Ended())
            return false;
        left.Thread.join();
        return true;
    });
    if (::on_exit(AwaitAbandoned, nullptr) != 0) {
        thread.detach(); // glibc's list of handlers is full only when memory is
        throw std::bad_alloc();
    }
    abandoned.left.push_back({std::move(thread), std::move(end)});
}
