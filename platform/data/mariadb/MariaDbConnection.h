#pragma once
#include "Driver.h"
#include "MariaDbConnect.h"
#include "MariaDbLink.h"
#include "SocketHold.h"

// A live session on a MariaDB or MySQL server through Connector/C. The layer hands over one
// statement at a time, which goes as its bytes with their length, in the session's character
// set; its results stream. The login stays in memory while the connection lives, for the
// kill's second connection and for a reconnect, which tries the alias's nodes in turn.
class TMariaDbConnection : public TDriverConnection {
public:
    TMariaDbConnection(TMysqlHandle mysql, TMariaDbTarget target, const TMariaDbLogin& login);

    long long RunStatement(const TStatementText& statement) override;
    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override;
    bool Connected() const override { return !link_.Lost; }
    TTransactionState Transaction() const override;
    bool EndsTransactions() const override { return true; }
    void Commit() override;
    void Rollback() override;
    const TSqlDialect& Dialect() const override { return MariaDbDialect(); }
    TConnectionPlace Place() override;
    bool Reconnect(const TCancelSignal& cancel) override;
    std::unique_ptr<TDriverConnection> OpenSession(const TCancelSignal& cancel) override;
    void Cancel() override { link_.Killer.Send(); }
    bool CanDrop() const override { return true; }
    void Drop() override { socket_.ShutDown(); }

private:
    void Attach(TMysqlHandle mysql);
    void Send(const TStatementText& statement);
    long long TakeResults(const TStatementText& statement);
    void AskReadOnly();
    void Settle();
    void ReportWarnings();
    std::string Schema() const;
    TMariaDbTarget Here() const;

    TMariaDbTarget target_;
    TMariaDbLogin login_;
    TMariaDbLink link_;
    TMariaDbNode node_;
    TSocketHold socket_{-1};
    std::atomic<unsigned int> serverStatus_{0};
    bool serverReadOnly_ = false;
    bool sessionReadOnly_ = false;
};
