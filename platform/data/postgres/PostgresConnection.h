#pragma once
#include "Driver.h"
#include "PostgresCursor.h"
#include "PostgresHandles.h"
#include "PostgresStream.h"
#include "SqlScan.h"

// A live libpq connection. A text of several statements goes to the server as one pipeline of
// its statements, which the server runs in order until the first error, in one implicit
// transaction as it would run the text sent whole; rows affected come from each statement's
// command status. Only one statement runs at a time: while a cursor streams, the next text fails.
class TPostgresConnection : public TDriverConnection {
public:
    // The cancel object is made here, on the connection's thread, so that Cancel may use it from
    // any other.
    // A reconnect is given up after timeoutSeconds, as the connect was (0: never).
    TPostgresConnection(TPgConnHandle conn, int timeoutSeconds)
        : conn_(std::move(conn)), cancel_(PQgetCancel(conn_.get())),
          timeoutSeconds_(timeoutSeconds) {
        PQsetNoticeReceiver(conn_.get(), ReceiveNotice, this);
    }

    long long Execute(const std::string& sql) override;
    long long ExecuteCopy(const std::string& sql, const TCopyData& data) override;
    std::unique_ptr<TCursor> Open(const std::string& sql) override;
    bool Connected() const override { return PQstatus(conn_.get()) == CONNECTION_OK; }
    bool MayHoldUncommitted() const override {
        return PQtransactionStatus(conn_.get()) != PQTRANS_IDLE;
    }
    const TSqlDialect& Dialect() const override { return PostgresDialect(); }
    TConnectionPlace Place() override;
    bool Reconnect(const TCancelSignal& cancel) override;
    void Cancel() override;

private:
    // Notices and warnings go to the messages, not to the process's standard error.
    static void ReceiveNotice(void* connection, const PGresult* notice);
    std::unique_ptr<TPostgresCursor> OpenLast(const std::string& sql);
    long long Run(const std::string& sql, const TCopyData* copy);
    void CancelAgain(TPostgresStream& stream, int& cancelledAt);
    void StoppedEarly(const TPostgresStream& stream);
    EDatabaseError PlacedFailure(const EDatabaseError& error,
                                 const std::vector<TSqlStatement>& statements,
                                 const TPostgresStream& stream, int committed) const;

    TPgConnHandle conn_;
    TPgCancelHandle cancel_;
    int timeoutSeconds_;
    int committed_ = 0; // statements of the last text Execute ran that are known committed
    // Whether a notice comes from the statement the layer counts as running: not in a text sent
    // whole, whose results the server holds back until its buffer fills while it sends a notice
    // at once.
    bool oneAtATime_ = true;
};
