/*
 * Collects messages under one mutex until a taking empties the list and restarts the count of
 * those left out.
 */
#include "ServerMessages.h"

#include <utility>

void TServerMessages::Add(int statement, std::string text) {
    const TLock lock(mutex_);
    if (messages_.size() < kKept)
        messages_.push_back({std::time(nullptr), statement, std::move(text)});
    else
        ++leftOut_;
}

std::vector<TServerMessage> TServerMessages::Take() {
    const TLock lock(mutex_);
    std::vector<TServerMessage> taken = std::exchange(messages_, {});
    // After 10003 additions since the last taking, 10001 entries come back, the last one telling
    // of 3 more.
    if (leftOut_ > 0)
        taken.push_back({std::time(nullptr), 0,
                         std::to_string(std::exchange(leftOut_, 0)) +
                             " more messages came; they were not kept"});
    return taken;
}
