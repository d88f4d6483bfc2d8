/*
 * Lets one thread wait for a database call that another thread runs. The end, through End or
 * Abandon, is recorded once under mutex_, which wakes the sleeping waiters and then runs the
 * callback left by OnEnd. Cancel and Drop act on the call meanwhile through stops_, and
 * WaitForCall picks between an installed hook and a plain blocking wait.
 */
#include "RunningCall.h"

#include "Driver.h"
#include "Spin.h"
#include "Timing.h"

namespace {
TWaitHook& Hook() {
    static TWaitHook hook;
    return hook;
}
} // namespace

TStatementProgress TRunningCall::Progress() const {
    return progress_ ? progress_->Book().Progress() : TStatementProgress{};
}

bool TRunningCall::Ended() const {
    const TLock lock(mutex_);
    return hasEnded_;
}

// Spins for at most kEndSpin, or for time if that is shorter, then sleeps on the condition; the
// sleep gets the full time again, so the two add up.
bool TRunningCall::WaitEnded(std::chrono::milliseconds time) const {
    const auto spin = std::min<std::chrono::microseconds>(time, kEndSpin);
    spinning_ = true;
    const bool ended = SpinUntil([this] { return endedLockFree_.load(); }, spin);
    spinning_ = false;
    return ended || EndsWithin(time);
}

bool TRunningCall::EndsWithin(std::chrono::milliseconds time) const {
    TLock lock(mutex_);
    return lock.WaitFor(ended_, time, [this]() REQUIRES(mutex_) { return hasEnded_; });
}

void TRunningCall::WaitEnded() const {
    TLock lock(mutex_);
    lock.Wait(ended_, [this]() REQUIRES(mutex_) { return hasEnded_; });
}

// Checking and storing under the lock that Finish takes means wake is either stored before the end
// or run here, never lost between.
void TRunningCall::OnEnd(std::function<void()> wake) {
    {
        const TLock lock(mutex_);
        if (!hasEnded_) {
            wake_ = std::move(wake);
            return;
        }
    }
    wake();
}

void TRunningCall::Cancel() {
    if (!cancelled_) {
        // Stored before cancelled_, so SinceCancel never sees the flag without its time. A
        // repeated cancel keeps the first time but asks the engine again.
        cancelledAt_ = TClock::now().time_since_epoch().count();
        cancelled_ = true;
    }
    if (!Ended())
        stops_.Cancel();
}

std::chrono::milliseconds TRunningCall::SinceCancel() const {
    if (!cancelled_)
        return std::chrono::milliseconds(0);
    const TClock::time_point at{TClock::duration(cancelledAt_.load())};
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - at);
}

// Under the lock that ends the call: a call that has ended keeps its connection.
void TRunningCall::Drop() {
    const TLock lock(mutex_);
    if (!CanDrop() || hasEnded_)
        return;
    dropped_ = true;
    stops_.Drop();
}

void TRunningCall::End() {
    Finish(false);
}

void TRunningCall::Abandon() {
    Finish(true);
}

bool TRunningCall::Abandoned() const {
    const TLock lock(mutex_);
    return abandoned_;
}

void TRunningCall::Finish(bool abandoned) {
    std::function<void()> wake;
    {
        const TLock lock(mutex_);
        // The first of End and Abandon wins, so a late End leaves abandoned_ true.
        if (hasEnded_)
            return;
        hasEnded_ = true;
        abandoned_ = abandoned;
        endedLockFree_ = true;
        ended_.notify_all();
        wake = std::move(wake_);
    }
    if (wake)
        wake();
}

void SetWaitHook(TWaitHook hook) {
    Hook() = std::move(hook);
}

void WaitForCall(TRunningCall& call) {
    if (Hook())
        Hook()(call);
    else
        call.WaitEnded();
}
