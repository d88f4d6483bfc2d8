#pragma once
#include "Exception.h"

// The run-time library's input/output error: a file operation failed with an operating-system code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    // The failure of one file: "Cannot save file <path>: Disk full".
    EInOutError(int errorCode, const std::string& context);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// Raises EInOutError for the given errno value.
[[noreturn]] void RaiseInOutError(int errorCode);
[[noreturn]] void RaiseInOutError(int errorCode, const std::string& context);
