#pragma once
#include <chrono>

// Every bound on a test's wait grows by one factor, the build's: a sanitizer's build runs many
// times slower than a plain one. tests/CMakeLists.txt sets it from the build's options (the
// cache variable VEDRUN_TEST_TIME_SCALE, also for a slow machine), for the C++ tests, the
// scripts' waits and ctest's own time limits. Only bounds grow: a wait ends as soon as what it
// waits for comes.
#ifndef VEDRUN_TEST_TIME_SCALE
#define VEDRUN_TEST_TIME_SCALE 1
#endif
inline constexpr int kTestTimeScale = VEDRUN_TEST_TIME_SCALE;

template <typename TRep, typename TPeriod>
constexpr std::chrono::duration<TRep, TPeriod> Bound(std::chrono::duration<TRep, TPeriod> bound) {
    return bound * kTestTimeScale;
}

// For Qt's waits, which take milliseconds as an int.
constexpr int BoundMs(int milliseconds) {
    return milliseconds * kTestTimeScale;
}
