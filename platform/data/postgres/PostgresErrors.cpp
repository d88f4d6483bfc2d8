/*
 * Turns libpq's error reports into EDatabaseError, or into plain text where there is no result to
 * read. ResultError collects a result's fields and falls back on libpq's whole messages;
 * RefusesTheLogin works from the wording of a finished error.
 */
#include "PostgresErrors.h"

#include "EngineMessage.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {
std::string TrimEnd(std::string text) {
    // The cast matters: isspace is undefined for the negative chars that UTF-8 bytes can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// libpq gives null for a field the error lacks, which a std::string cannot be built from.
std::string Field(const PGresult* result, int code) {
    const char* value = PQresultErrorField(result, code);
    return value ? value : "";
}
} // namespace

std::string ConnectionMessage(const PGconn* conn) {
    return TrimEnd(PQerrorMessage(conn));
}

EDatabaseError ResultError(const PGresult* result, const PGconn* conn, std::string_view text,
                           int firstLine) {
    TEngineMessage message{.Primary = Field(result, PG_DIAG_MESSAGE_PRIMARY),
                           .Detail = Field(result, PG_DIAG_MESSAGE_DETAIL),
                           .Hint = Field(result, PG_DIAG_MESSAGE_HINT),
                           .Context = Field(result, PG_DIAG_CONTEXT)};
    if (message.Primary.empty())
        message.Primary = TrimEnd(PQresultErrorMessage(result));
    if (message.Primary.empty())
        message.Primary = ConnectionMessage(conn);
    // The server counts characters from 1; the text went as UTF-8.
    const std::string position = Field(result, PG_DIAG_STATEMENT_POSITION);
    // Without a position Position keeps its default; stoul would throw on the empty string.
    if (!position.empty())
        message.Position = Utf8Offset(text, std::stoul(position));
    // The position counts from the start of text, so a caller passing one statement of several
    // shifts it, as TPostgresStream::Failure does.
    return EDatabaseError(WholeMessage(message, text, firstLine), Field(result, PG_DIAG_SQLSTATE),
                          message.Position);
}

bool RefusesTheLogin(const EDatabaseError& failure) {
    static constexpr std::string_view kRefusals[] = {
        "password authentication failed", "is not permitted to log in",
        "no pg_hba.conf entry",           "pg_hba.conf rejects connection",
        "permission denied for database", "\" does not exist"}; // a role or database
    const std::string& message = failure.Message();
    // Searched anywhere, since libpq puts its own words in front: 'FATAL: role "bob" does not
    // exist' matches from the closing quote on.
    return std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](std::string_view refusal) {
        return message.find(refusal) != std::string::npos;
    });
}
