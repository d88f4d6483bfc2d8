#pragma once
#include "Mutex.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// A notice or warning the engine sent while a call went on ("NOTICE:  …"), when it came and
// the statement of the call's text it came from (0: none of a text).
struct TServerMessage {
    std::time_t Time;
    int Statement;
    std::string Text;
};

// The messages of one connection not yet shown: added on the thread that calls the engine,
// taken on the window's. Bounded: past kKept messages only their number is kept, and the
// taking says how many were left out.
class TServerMessages {
public:
    static constexpr std::size_t kKept = 10000;

    void Add(int statement, std::string text);
    std::vector<TServerMessage> Take();

private:
    TMutex mutex_;
    std::vector<TServerMessage> messages_ GUARDED_BY(mutex_);
    std::size_t leftOut_ GUARDED_BY(mutex_) = 0;
};
