#pragma once
#include "Exception.h"

#include <string>
#include <string_view>

// A failure of the data-access layer or of a database engine. Engine failures carry the engine's
// whole text as the message (see EngineMessage.h), its code (SQLSTATE, or the engine's numeric
// code) as EngineCode, and where the engine named a place in the text, that byte offset.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string engineCode = {},
                            std::size_t position = std::string_view::npos)
        : Exception(message), engineCode_(std::move(engineCode)), position_(position) {}
    const std::string& EngineCode() const { return engineCode_; }
    // Byte offset in the text the driver was given; npos when the engine named none.
    std::size_t Position() const { return position_; }

private:
    std::string engineCode_;
    std::size_t position_;
};
