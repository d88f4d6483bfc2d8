#pragma once
#include "Driver.h"
#include "OdbcEngine.h"
#include "OdbcHandles.h"
#include "OdbcLink.h"
#include "SqlScan.h"

#include <vector>

// A live ODBC connection. Several statements go to the engine as one batch where it takes
// batches, each of its results walked; otherwise the layer hands them over one at a time. Only
// one statement runs at a time.
class TOdbcConnection : public TDriverConnection {
public:
    // Takes a connected handle and learns the engine behind it.
    TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc);

    long long RunStatement(const TStatementText& statement) override;
    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override;
    bool TakesBatches() const override { return engine_.Batches; }
    long long RunBatch(const TBatch& batch, TBatchFacts& facts) override;
    bool Connected() const override { return !link_.Lost(); }
    // ODBC does not tell whether the statements opened a transaction of their own.
    TTransactionState Transaction() const override { return TTransactionState::Unknown; }
    void Refuse(const TStatementText& statement, bool opens) const override;
    const TSqlDialect& Dialect() const override { return *engine_.Dialect; }
    TConnectionPlace Place() override;
    void Cancel() override { link_.Cancel(); }

private:
    EDatabaseError PlacedNear(const EDatabaseError& error, const TStatementText& statement) const;

    TOdbcEnvHandle env_;
    TOdbcDbcHandle dbc_;
    TOdbcLink link_;
    TOdbcEngine engine_;
};
