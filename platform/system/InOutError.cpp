/*
 * Words an errno value as a short message and throws it as EInOutError, which keeps the number
 * beside the text.
 */
#include "InOutError.h"

#include <cerrno>

namespace {
std::string InOutMessage(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    case ENOENT:
        return "File not found";
    // A code without its own wording shows its number, as in "I/O error 5" for EIO on Linux.
    default:
        return "I/O error " + std::to_string(code);
    }
}
} // namespace

EInOutError::EInOutError(int errorCode)
    : Exception(InOutMessage(errorCode)), errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& context)
    : Exception(context + ": " + InOutMessage(errorCode)), errorCode_(errorCode) {}

void RaiseInOutError(int errorCode) {
    throw EInOutError(errorCode);
}

void RaiseInOutError(int errorCode, const std::string& context) {
    throw EInOutError(errorCode, context);
}
