#pragma once
#include <algorithm>
#include <chrono>
#include <optional>

// When a connect, with all its attempts, is given up: `seconds` after it began (0: never, as
// libpq's connect_timeout). A value; made and read on the call thread.
class TConnectDeadline {
public:
    using TClock = std::chrono::steady_clock;

    explicit TConnectDeadline(int seconds)
        : seconds_(seconds),
          at_(seconds > 0 ? std::optional(TClock::now() + std::chrono::seconds(seconds))
                          : std::nullopt) {}

    // The seconds it allows, for the messages that say so.
    int Seconds() const { return seconds_; }
    // What is left of it, at least 0; -1 for a deadline that never comes, as poll takes it.
    std::chrono::milliseconds Left() const {
        if (!at_)
            return std::chrono::milliseconds(-1);
        return std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*at_ - TClock::now(), TClock::duration()));
    }

private:
    int seconds_;
    std::optional<TClock::time_point> at_;
};
