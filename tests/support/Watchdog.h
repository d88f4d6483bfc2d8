#pragma once
#include "TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Bounds a call that hangs when the fault under test is back: unless dismissed (destroyed)
// within the bound (grown with the build, TestTime.h), it fails the test and runs `rescue` on a
// thread of its own, which must make the call return (a server that stops, say), so the test
// fails instead of hanging.
class TWatchdog {
public:
    TWatchdog(std::chrono::seconds bound, std::function<void()> rescue)
        : thread_([this, bound = Bound(bound), rescue = std::move(rescue)] {
              std::unique_lock lock(mutex_);
              if (wake_.wait_for(lock, bound, [this] { return dismissed_; }))
                  return;
              ADD_FAILURE() << "still running after " << bound.count() << " s";
              rescue();
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool dismissed_ = false;
    std::thread thread_;
};
