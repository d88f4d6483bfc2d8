#pragma once
#include "PostgresHandles.h"

#include <functional>
#include <string>
#include <string_view>

// One SQL text sent to the server in single-row mode, its results taken in order: each row of a
// result set as a result of its own, then every statement's closing result. The connection is
// busy until the stream is read to its end; one dropped before that cancels what the server
// still sends and drains it, so the connection is free at once for the next text.
// Owned by the call or cursor that reads it; one thread.
class TPostgresStream {
public:
    // Raises the connection's message when the text cannot be sent. The text, which starts on
    // line firstLine of the user's, must outlive the stream: errors point into it. copyIn does
    // the client's part of a COPY … FROM STDIN (its data, then PQputCopyEnd); without it such
    // a COPY fails.
    TPostgresStream(PGconn* conn, const std::string& sql, int firstLine,
                    std::function<void()> copyIn = {});
    ~TPostgresStream();
    TPostgresStream(const TPostgresStream&) = delete;
    TPostgresStream& operator=(const TPostgresStream&) = delete;

    // The next result, or null once the text is done. An error result ends the stream: the rest
    // is drained and the error raised. A broken connection raises libpq's message.
    TPgResult Next();
    bool Finished() const { return finished_; }
    // How many statements of the text the server has finished.
    int Done() const { return done_; }

private:
    TPgResult Pull();
    void DiscardCopyData();
    void Drain();

    PGconn* conn_;
    std::string_view text_;
    int firstLine_;
    std::function<void()> copyIn_;
    int done_ = 0;
    bool finished_ = false;
};
