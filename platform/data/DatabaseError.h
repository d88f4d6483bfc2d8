#pragma once
#include "Exception.h"

#include <string>

// A failure of the data-access layer or of a database engine. Engine failures carry the engine's
// own text as the message and its code (SQLSTATE, or the engine's numeric code) as EngineCode.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string engineCode = {})
        : Exception(message), engineCode_(std::move(engineCode)) {}
    const std::string& EngineCode() const { return engineCode_; }

private:
    std::string engineCode_;
};
