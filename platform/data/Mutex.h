#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

// A mutex that clang's thread-safety analysis (-Wthread-safety) follows: a member marked
// GUARDED_BY(mutex) read or written without the mutex held fails a clang build. The standard
// library's own mutex carries no such marks in libstdc++. With GCC the marks are nothing.
#if defined(__clang__)
#define VEDRUN_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VEDRUN_THREAD_ATTRIBUTE(x)
#endif
#define CAPABILITY(x) VEDRUN_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY VEDRUN_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) VEDRUN_THREAD_ATTRIBUTE(guarded_by(x))
#define ACQUIRE(...) VEDRUN_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VEDRUN_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define REQUIRES(...) VEDRUN_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) VEDRUN_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

class CAPABILITY("mutex") TMutex {
public:
    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class TLock;
    std::mutex mutex_;
};

// Holds a TMutex for its scope, and waits on a condition under it. A predicate reads what the
// mutex guards, so it is a lambda marked REQUIRES(that mutex): the wait calls it with the mutex
// held.
class SCOPED_CAPABILITY TLock {
public:
    explicit TLock(TMutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~TLock() RELEASE() {}
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    // Lets go for a while within the scope (work done unlocked), and takes it again.
    void Unlock() RELEASE() { lock_.unlock(); }
    void Relock() ACQUIRE() { lock_.lock(); }

    template <typename TReady> void Wait(std::condition_variable& condition, TReady ready) {
        condition.wait(lock_, ready);
    }
    // False when the time ran out first.
    template <typename TReady>
    bool WaitFor(std::condition_variable& condition, std::chrono::nanoseconds time, TReady ready) {
        return condition.wait_for(lock_, time, ready);
    }
    template <typename TReady>
    bool WaitUntil(std::condition_variable& condition, std::chrono::steady_clock::time_point moment,
                   TReady ready) {
        return condition.wait_until(lock_, moment, ready);
    }

private:
    std::unique_lock<std::mutex> lock_;
};
