#pragma once
#include "DatabaseError.h"
#include "PostgresHandles.h"
#include "PostgresPipeline.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// One SQL text sent to the server in single-row mode, its results taken in order: each row of a
// result set as a result of its own, then every statement's closing result. The connection is
// busy until the stream is read to its end; one dropped before that cancels what the server
// still sends and drains it, so the connection is free at once for the next text. An error
// raised from the stream leaves it drained: the server has then done all it will of the text.
// Owned by the call or cursor that reads it; one thread.
class TPostgresStream {
public:
    // Raises the connection's message when the text cannot be sent. The text, which starts on
    // line firstLine of the user's, must outlive the stream: errors point into it. copyIn does
    // the client's part of a COPY … FROM STDIN (its data, then PQputCopyEnd); without it such
    // a COPY fails.
    TPostgresStream(PGconn* conn, const std::string& sql, int firstLine,
                    std::function<void()> copyIn = {});
    // The same for a text of the statements given, which goes as a pipeline when they are
    // several, so each statement's result comes as it ends. With copyIn the last of them is the
    // COPY … FROM STDIN: it goes on its own once those before it have ended, as psql sends it,
    // in the transaction they ran in.
    TPostgresStream(PGconn* conn, const std::string& sql, std::vector<TSqlStatement> statements,
                    int firstLine, std::function<void()> copyIn);
    ~TPostgresStream();
    TPostgresStream(const TPostgresStream&) = delete;
    TPostgresStream& operator=(const TPostgresStream&) = delete;

    // The next result, or null once the text is done. An error result ends the stream: the rest
    // is drained and the error raised. A broken connection raises libpq's message.
    TPgResult Next();
    bool Finished() const { return finished_; }
    // How many statements of the text the server has finished.
    int Done() const { return done_; }
    // Whether each statement's result comes as it ends, not held back by the server.
    bool OneAtATime() const { return pipeline_.has_value(); }
    // Sends no statement of the text beyond those sent: the stream ends after their results.
    void StopSending();
    // Lets the statements sent end, reading what they return, so the server's part is over.
    void Settle();
    // Whether the server failed a statement of the text, which ends the transaction it ran in.
    bool ServerFailed() const { return serverFailed_; }

private:
    TPgResult Pull();
    bool SendCopy();
    EDatabaseError Failure(const PGresult* result) const;
    void DiscardCopyData();
    void Drain();

    PGconn* conn_;
    std::string_view text_;
    std::size_t lead_ = 0; // of the text sent alone, before its first statement
    int firstLine_;
    std::function<void()> copyIn_;
    std::optional<TPgPipeline> pipeline_;
    // The COPY that follows the pipeline's statements.
    std::optional<TSqlStatement> copy_;
    int done_ = 0;
    bool finished_ = false;
    bool serverFailed_ = false;
};
