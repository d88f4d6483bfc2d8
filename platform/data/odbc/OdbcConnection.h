#pragma once
#include "Driver.h"
#include "OdbcEngine.h"
#include "OdbcHandles.h"
#include "OdbcLink.h"
#include "OdbcStatement.h"
#include "SqlScan.h"

#include <string>
#include <vector>

// What the alias asks of an ODBC session beside its connection string: to refuse changes, and
// the port its string names, which drivers leave out of the server's name.
struct TOdbcSession {
    bool ReadOnly = false;
    std::string Port;
};

// A live ODBC connection. Several statements go to the engine as one batch where it takes
// batches, each of its results walked; otherwise the layer hands them over one at a time. Only
// one statement runs at a time.
class TOdbcConnection : public TDriverConnection {
public:
    // Takes a connected handle and learns the engine behind it; a read-only session refuses to
    // change data, raising for an engine VEDRUN cannot make so.
    TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc, TOdbcSession session);

    long long RunStatement(const TStatementText& statement) override;
    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override;
    bool TakesBatches() const override { return engine_.Batches; }
    // The wide calls take UTF-16, which holds no byte that is not text; the narrow ones carry
    // any byte where the driver keeps them.
    bool CarriesAnyBytes() const override { return engine_.NarrowKeepsBytes; }
    bool TellsBatchEnds() const override { return false; }
    long long RunBatch(const TBatch& batch, TBatchFacts& facts) override;
    bool Connected() const override { return !link_.Lost(); }
    // ODBC does not tell whether the statements opened a transaction of their own.
    TTransactionState Transaction() const override { return TTransactionState::Unknown; }
    // The engine's own statements: a transaction the user's BEGIN opened is one the driver, in
    // autocommit, knows nothing of, so SQLEndTran would pass it over.
    bool EndsTransactions() const override { return true; }
    void Commit() override { RunText(link_, "COMMIT"); }
    void Rollback() override { RunText(link_, "ROLLBACK"); }
    void Refuse(const TStatementText& statement, bool opens) const override;
    const TSqlDialect& Dialect() const override { return *engine_.Dialect; }
    TConnectionPlace Place() override;
    void Cancel() override { link_.Cancel(); }
    std::function<void()> KeepAcrossFile() override;

private:
    EDatabaseError PlacedNear(const EDatabaseError& error, const TStatementText& statement) const;

    TOdbcEnvHandle env_;
    TOdbcDbcHandle dbc_;
    TOdbcLink link_;
    TOdbcEngine engine_;
    TOdbcSession session_;
    bool onlyReads_; // the source itself, whatever the alias asks
};
