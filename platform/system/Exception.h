#pragma once
#include <stdexcept>
#include <string>

// The root of every failure the program reports: its message is what the error box shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};
