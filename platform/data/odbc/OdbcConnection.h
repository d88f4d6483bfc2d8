#pragma once
#include "Driver.h"
#include "OdbcEngine.h"
#include "OdbcHandles.h"
#include "OdbcLink.h"
#include "SqlScan.h"

#include <vector>

// A live ODBC connection. A text of several statements goes to the engine as one batch where it
// takes batches, each of its results walked; otherwise it is split by the engine's quoting and
// its statements run in turn. Only one statement runs at a time.
class TOdbcConnection : public TDriverConnection {
public:
    // Takes a connected handle and learns the engine behind it.
    TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc);

    long long Execute(const std::string& sql) override;
    std::unique_ptr<TCursor> Open(const std::string& sql) override;
    bool Connected() const override { return !link_.Lost(); }
    // ODBC does not tell whether a text opened a transaction of its own.
    bool MayHoldUncommitted() const override { return true; }
    const TSqlDialect& Dialect() const override { return *engine_.Dialect; }
    TConnectionPlace Place() override;
    void Cancel() override { link_.Cancel(); }

private:
    [[noreturn]] void Fail(const EDatabaseError& error, int number, const std::string& sql,
                           const TSqlStatement& statement) const;
    EDatabaseError PlacedNear(const EDatabaseError& error, const std::string& sql,
                              const TSqlStatement& statement) const;
    std::vector<TSqlStatement> Statements(const std::string& sql) const;
    bool TakesBatches();
    void RefuseHiddenRows(const std::string& sql,
                          const std::vector<TSqlStatement>& statements) const;

    TOdbcEnvHandle env_;
    TOdbcDbcHandle dbc_;
    TOdbcLink link_;
    TOdbcEngine engine_;
    bool batches_;
};
