#pragma once
#include <chrono>
#include <cstdlib>

// Every bound on a test's wait grows by one factor: a sanitizer's build runs many times slower
// than a plain one. The build gives it (the cache variable VEDRUN_TEST_TIME_SCALE, set from the
// build's options in tests/CMakeLists.txt, which also hands it to the scripts' waits and grows
// ctest's own time limits); the environment variable of that name, a whole number, takes its
// place for one run (a slow machine). Only bounds grow: a wait ends as soon as what it waits
// for comes.
#ifndef VEDRUN_TEST_TIME_SCALE
#define VEDRUN_TEST_TIME_SCALE 1
#endif
inline int TestTimeScale() {
    static const int scale = [] {
        const char* given = std::getenv("VEDRUN_TEST_TIME_SCALE");
        const int number = given ? std::atoi(given) : 0;
        return number > 0 ? number : VEDRUN_TEST_TIME_SCALE;
    }();
    return scale;
}

template <typename TRep, typename TPeriod>
std::chrono::duration<TRep, TPeriod> Bound(std::chrono::duration<TRep, TPeriod> bound) {
    return bound * TestTimeScale();
}

// For Qt's waits, which take milliseconds as an int.
inline int BoundMs(int milliseconds) {
    return milliseconds * TestTimeScale();
}
