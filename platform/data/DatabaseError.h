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
    // The 1-based line of the user's text that holds the failed statement or the refused line;
    // 0 when none is known.
    int Line() const { return line_; }

    EDatabaseError AtPosition(std::size_t position) const {
        EDatabaseError error(*this);
        error.position_ = position;
        return error;
    }
    EDatabaseError OnLine(int line) const {
        EDatabaseError error(*this);
        error.line_ = line;
        return error;
    }
    // The same failure with a line of its own after its message.
    EDatabaseError WithNote(const std::string& note) const { return WithSuffix("\n" + note); }
    // The same failure with text added to the end of its message.
    EDatabaseError WithSuffix(const std::string& text) const {
        EDatabaseError error(Message() + text, engineCode_, position_);
        error.line_ = line_;
        return error;
    }
    // Raises WithSuffix(text) as the kind of failure this one is.
    [[noreturn]] virtual void RaiseWithSuffix(const std::string& text) const {
        throw WithSuffix(text);
    }

private:
    std::string engineCode_;
    std::size_t position_;
    int line_ = 0;
};

// Opening a text whose statements were carried out, the last of which returns no rows.
class ENoResultSet : public EDatabaseError {
public:
    ENoResultSet()
        : EDatabaseError("The statement was carried out, but it returns no result set") {}
};
