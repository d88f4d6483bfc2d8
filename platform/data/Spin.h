#pragma once
#include <chrono>
#include <thread>

// A moment's rest for the core, without the system call a yield takes.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until done() holds or the time is out; whether done() held. For waits on another thread
// that are mostly short: a wake-up through the kernel costs tens of microseconds on a virtual
// machine, longer than many engine calls.
template <class Done> bool SpinUntil(Done done, std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        Pause();
    }
    return true;
}
