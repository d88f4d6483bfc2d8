#pragma once
#include "Exception.h"

// The run-time library's input/output error: a file operation failed with an operating-system code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// Raises EInOutError for the given errno value.
[[noreturn]] void RaiseInOutError(int errorCode);
