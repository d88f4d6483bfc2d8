#include "PostgresCopy.h"

#include <charconv>
#include <exception>
#include <string>

namespace {
// Small enough that a cancel is seen at once, large enough that the calls cost nothing.
constexpr std::size_t kPieceBytes = 1 << 16;

// The data row (from 1) that the server's CONTEXT names; 0 where it names none. The COPY's own
// line comes last where a trigger's function added lines of its own before it.
int RowNamed(std::string_view message) {
    std::size_t context = message.find("CONTEXT:  COPY ");
    if (context == std::string_view::npos && message.find("CONTEXT:  ") != std::string_view::npos)
        context = message.find("\nCOPY ", message.find("CONTEXT:  "));
    if (context == std::string_view::npos)
        return 0;
    const std::size_t line = message.find(", line ", context);
    if (line == std::string_view::npos)
        return 0;
    int row = 0;
    const char* first = message.data() + line + 7;
    std::from_chars(first, message.data() + message.size(), row);
    return row;
}

// Where row `row` (from 1) starts in the rows; npos past them.
std::size_t RowOffset(std::string_view rows, int row) {
    std::size_t offset = 0;
    for (int line = 1; line < row && offset != std::string_view::npos; ++line) {
        const std::size_t end = rows.find('\n', offset);
        offset = end == std::string_view::npos ? end : end + 1;
    }
    return offset;
}

// False once the connection could not take a piece; the COPY's result then tells why.
bool SendPieces(PGconn* conn, std::string_view rows, const std::function<bool()>& cancelled) {
    for (std::size_t pos = 0; pos < rows.size(); pos += kPieceBytes) {
        if (cancelled())
            return false;
        const std::string_view piece = rows.substr(pos, kPieceBytes);
        if (PQputCopyData(conn, piece.data(), static_cast<int>(piece.size())) != 1)
            return false;
    }
    return true;
}
} // namespace

// Where the rest of the data cannot be read, the COPY fails with the reason, so the server rolls
// it back and the failure reaches the user as the COPY's.
void SendCopyData(PGconn* conn, const TCopyData& data, const std::function<bool()>& cancelled) {
    bool sent = SendPieces(conn, data.Rows, cancelled);
    try {
        for (std::string_view more; sent && data.More && !(more = data.More()).empty();)
            sent = SendPieces(conn, more, cancelled);
    } catch (const std::exception& error) {
        PQputCopyEnd(conn, error.what());
        return;
    }
    if (cancelled())
        PQputCopyEnd(conn, "the command was cancelled");
    else if (sent)
        PQputCopyEnd(conn, nullptr);
}

EDatabaseError CopyRowFailure(const EDatabaseError& error, const TCopyData& data) {
    const int row = RowNamed(error.Message());
    if (row == 0)
        return error;
    const int line = data.Line + row - 1;
    const std::size_t offset = RowOffset(data.Rows, row);
    // A cancel names the row the server had reached, which it did not refuse.
    const std::string what = error.EngineCode() == "57014"
                                 ? "The COPY was cancelled at the data row on line "
                                 : "The server refused the COPY data row on line ";
    return error
        .AtPosition(offset < data.Rows.size() ? data.Offset + offset : std::string_view::npos)
        .WithTrailer(what + std::to_string(line) + ".")
        .OnLine(line);
}
