#pragma once
#include "PostgresHandles.h"

#include <string>

// One SQL text sent to the server in single-row mode, its results taken in order: each row of a
// result set as a result of its own, then every statement's closing result. The connection is
// busy until the stream is read to its end; one dropped before that cancels what the server
// still sends and drains it, so the connection is free at once for the next text.
// Owned by the call or cursor that reads it; one thread.
class TPostgresStream {
public:
    // Raises the connection's message when the text cannot be sent.
    TPostgresStream(PGconn* conn, const std::string& sql);
    ~TPostgresStream();
    TPostgresStream(const TPostgresStream&) = delete;
    TPostgresStream& operator=(const TPostgresStream&) = delete;

    // The next result, or null once the text is done. An error result ends the stream: the rest
    // is drained and the error raised. A broken connection raises libpq's message.
    TPgResult Next();
    bool Finished() const { return finished_; }

private:
    TPgResult Pull();
    void DiscardCopyData();
    void Drain();

    PGconn* conn_;
    bool finished_ = false;
};
