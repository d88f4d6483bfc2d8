#pragma once
#include "SqlScan.h"

#include <libpq-fe.h>

#include <chrono>
#include <string_view>
#include <vector>

// The statements of one text sent to the server as one pipeline: each as a query of its own,
// with a flush request after it, so its result comes back as soon as it ends and the statement
// the server runs is known; then one Sync, so the server runs them all in one implicit
// transaction, as it runs a text of several statements sent whole. Statements go out while
// results are read, so a long text neither waits to be sent whole nor fills the connection's
// buffers. A flush costs the server a write: in a run of plain INSERT … VALUES statements, which
// end as fast as they are read, it comes only every so many statements or milliseconds.
// Statements that lead up to a COPY … FROM STDIN go with no Sync after them: the COPY follows on
// its own, in the same transaction, once their results are in. A Sync sent ahead of a COPY holds
// back its CopyInResponse in some middleware (pgpool-II), which waits for the Sync's answer while
// the server waits for the COPY's data.
// Owned by the stream that reads its results; one thread.
class TPgPipeline {
public:
    // Enters pipeline mode; the connection must be idle. The text must outlive the pipeline,
    // which leaves pipeline mode once the Sync's result is read, or once it is destroyed after
    // it is ready for the COPY that `leadsToCopy` says follows.
    TPgPipeline(PGconn* conn, std::string_view text, std::vector<TSqlStatement> statements,
                bool leadsToCopy);
    ~TPgPipeline();
    TPgPipeline(const TPgPipeline&) = delete;
    TPgPipeline& operator=(const TPgPipeline&) = delete;

    // Sends statements until a result can be read without waiting or all are sent, then the
    // Sync, unless a COPY follows. A connection that cannot take them shows in the results
    // libpq then gives.
    void Feed();
    // Sends no further statement, nor the COPY: the Sync follows the ones sent.
    void Stop() { stopped_ = true; }
    // Every statement has ended without a stop: the COPY may go, with no result to come here.
    bool ReadyForCopy() const { return leadsToCopy_ && !stopped_ && ended_ == statements_.size(); }
    // libpq ended the results of one query.
    void QueryEnded();
    // Whether a result is still to come: of a query sent, or the Sync's.
    bool Waiting() const { return ended_ < sent_ || synced_; }
    // The statement whose results are read now.
    const TSqlStatement& Current() const;

private:
    bool ResultWaits();
    bool Send(const TSqlStatement& statement);
    bool FlushAfter(std::size_t index);

    PGconn* conn_;
    std::string_view text_;
    std::vector<TSqlStatement> statements_;
    std::vector<bool> plainInserts_;
    std::size_t lastFlush_ = 0;
    std::chrono::steady_clock::time_point lastFlushAt_;
    std::size_t sent_ = 0;
    std::size_t ended_ = 0;
    bool leadsToCopy_;
    bool stopped_ = false;
    bool synced_ = false;
};
