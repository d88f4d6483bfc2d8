#include "PostgresErrors.h"

#include <cctype>

namespace {
std::string TrimEnd(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}
} // namespace

std::string ConnectionMessage(const PGconn* conn) {
    return TrimEnd(PQerrorMessage(conn));
}

EDatabaseError ResultError(const PGresult* result, const PGconn* conn) {
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    std::string message = primary ? primary : TrimEnd(PQresultErrorMessage(result));
    if (message.empty())
        message = ConnectionMessage(conn);
    return EDatabaseError(message, sqlState ? sqlState : "");
}
