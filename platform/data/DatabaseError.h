#pragma once
#include "Exception.h"

#include <string>
#include <string_view>

// What kind of failure it is: the console and the tests act on this, not on the message's words.
enum class TFailureKind {
    Engine,         // the engine (or its driver) failed; Position() is where, if it named a place
    LostConnection, // the connection to the engine was lost under the call
    Cancelled,      // the user cancelled the call, or dropped its connection
    Refused,        // the layer refused the text (or the driver a statement) before it ran
};

// A failure of the data-access layer or of a database engine. Engine failures carry the engine's
// whole text as the message (see EngineMessage.h), its code (SQLSTATE, or the engine's numeric
// code) as EngineCode, and where the engine named a place in the text, that byte offset.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, std::string engineCode = {},
                            std::size_t position = std::string_view::npos)
        : Exception(message), engineCode_(std::move(engineCode)), position_(position) {}
    EDatabaseError(const std::string& message, TFailureKind kind)
        : Exception(message), position_(std::string_view::npos), kind_(kind) {}
    TFailureKind Kind() const { return kind_; }
    EDatabaseError OfKind(TFailureKind kind) const {
        EDatabaseError error(*this);
        error.kind_ = kind;
        return error;
    }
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
        error.kind_ = kind_;
        return error;
    }
    // A driver's last line, which stays last when the layer names the failed statement: the
    // message is then Body(), the layer's line, Trailer().
    EDatabaseError WithTrailer(const std::string& line) const {
        EDatabaseError error = WithNote(line);
        error.trailer_ = "\n" + line;
        return error;
    }
    std::string Body() const { return Message().substr(0, Message().size() - trailer_.size()); }
    const std::string& Trailer() const { return trailer_; }
    // Raises WithSuffix(text), of `kind`, as the class of failure this one is.
    [[noreturn]] virtual void RaiseWithSuffix(const std::string& text, TFailureKind kind) const {
        throw WithSuffix(text).OfKind(kind);
    }

private:
    std::string engineCode_;
    std::size_t position_;
    int line_ = 0;
    TFailureKind kind_ = TFailureKind::Engine;
    std::string trailer_;
};

// Opening a text whose statements were carried out, the last of which returns no rows.
class ENoResultSet : public EDatabaseError {
public:
    ENoResultSet()
        : EDatabaseError("The statement was carried out, but it returns no result set") {}
};
