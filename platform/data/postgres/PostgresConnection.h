#pragma once
#include "Driver.h"
#include "PostgresCancel.h"
#include "PostgresCursor.h"
#include "PostgresHandles.h"
#include "PostgresStream.h"
#include "SocketHold.h"
#include "SqlScan.h"

// A live libpq connection. A batch of several statements goes to the server as one pipeline of
// its statements, which the server runs in order until the first error, in one implicit
// transaction as it would run the text sent whole; rows affected come from each statement's
// command status. Only one statement runs at a time: while a cursor streams, the next text fails.
class TPostgresConnection : public TDriverConnection {
public:
    // The canceller and the socket are taken here, on the connection's thread, so that Cancel
    // and Drop may use them from any other. Each statement waits first for the answer to a
    // cancel still on its way, so that it does not land on that statement.
    // A reconnect is given up after timeoutSeconds, as the connect was (0: never).
    TPostgresConnection(TPgConnHandle conn, int timeoutSeconds)
        : conn_(std::move(conn)), canceller_(conn_.get()), socket_(PQsocket(conn_.get())),
          timeoutSeconds_(timeoutSeconds) {
        PQsetNoticeReceiver(conn_.get(), ReceiveNotice, this);
    }

    long long RunStatement(const TStatementText& statement) override;
    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override;
    bool TakesBatches() const override;
    bool TakesCopyData() const override { return true; }
    long long RunBatch(const TBatch& batch, TBatchFacts& facts) override;
    bool Connected() const override { return PQstatus(conn_.get()) == CONNECTION_OK; }
    TTransactionState Transaction() const override;
    bool EndsTransactions() const override { return true; }
    void Commit() override;
    void Rollback() override;
    const TSqlDialect& Dialect() const override { return PostgresDialect(); }
    TConnectionPlace Place() override;
    bool Reconnect(const TCancelSignal& cancel) override;
    std::unique_ptr<TDriverConnection> OpenSession(const TCancelSignal& cancel) override;
    void EndSession() override;
    void Cancel() override;
    bool CanDrop() const override { return true; }
    void Drop() override;

private:
    // Notices and warnings go to the messages, not to the process's standard error.
    static void ReceiveNotice(void* connection, const PGresult* notice);
    long long Take(TPostgresStream& stream, const TBatch* batch, TBatchFacts* facts);
    void CancelAgain(TPostgresStream& stream, int& cancelledAt);
    void StoppedEarly(const TPostgresStream& stream, TBatchFacts* facts);

    TPgConnHandle conn_;
    TPgCanceller canceller_;
    TSocketHold socket_;
    int timeoutSeconds_;
    // Whether a notice comes from the statement the layer counts as running: not in a text sent
    // whole, whose results the server holds back until its buffer fills while it sends a notice
    // at once.
    bool oneAtATime_ = true;
    // While a cursor's rows still come the server tells no state (libpq's is "active"); a
    // statement that returns rows leaves the transaction as it found it, so until its result
    // has ended the state is the one before it was sent.
    TTransactionState beforeCursor_ = TTransactionState::Idle;
};
