// A failure in a batch of an engine that names no statement of it, as SQL Server's and Sybase's
// ODBC drivers report one: no such engine runs here, so a real SQLite connection stands in,
// handed each batch whole and telling, as those drivers tell, neither the failure's place nor
// the transaction's state. The runner must name the batch, not a statement of it, and read the
// statements' words for what they left; the sqlite3 shell judges what was kept.

#include "CancelSignal.h"
#include "DatabaseError.h"
#include "Driver.h"
#include "ScriptRunner.h"
#include "ServerTools.h"
#include "SqlScan.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
class TWholeBatches final : public TDriverConnection {
public:
    explicit TWholeBatches(std::unique_ptr<TDriverConnection> engine)
        : engine_(std::move(engine)) {}

    long long RunStatement(const TStatementText& statement) override {
        return engine_->RunStatement(statement);
    }
    std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) override {
        return engine_->OpenStatement(statement);
    }
    bool TakesBatches() const override { return true; }
    bool TellsBatchEnds() const override { return false; }
    long long RunBatch(const TBatch& batch, TBatchFacts& facts) override {
        facts.Starts(1);
        long long changed = -1;
        try {
            changed = engine_->RunStatement({batch.Text, batch.Line, true});
        } catch (const EDatabaseError& error) {
            throw EDatabaseError(error.Message(), error.EngineCode()); // placed nowhere
        }
        for (std::size_t number = 1; number <= batch.Statements.size(); ++number)
            facts.Ended(static_cast<int>(number), TTransactionState::Unknown, false);
        return changed;
    }
    bool Connected() const override { return engine_->Connected(); }
    TTransactionState Transaction() const override { return TTransactionState::Unknown; }
    const TSqlDialect& Dialect() const override { return engine_->Dialect(); }
    TConnectionPlace Place() override { return engine_->Place(); }
    void Cancel() override { engine_->Cancel(); }

private:
    std::unique_ptr<TDriverConnection> engine_;
};
} // namespace

TEST(UnplacedBatch, AFailureNamesTheBatchAndTheWordsTellWhatWasKept) {
    const struct {
        std::string sql;
        std::string place;  // the message's last line starts so
        std::string claims; // what it says of the statements before, or empty
        std::string rows;   // in b afterwards, as the shell counts them
    } cases[] = {
        {"CREATE TABLE b (x);\nGO\nINSERT INTO b VALUES (1);\nINSERT INTO nosuch VALUES (2);\n"
         "INSERT INTO b VALUES (3);\n",
         "\nThe batch of statements 2 to 4, from line 3, failed at a statement the engine does "
         "not name; the statement before it was committed; ",
         "", "1"},
        {"CREATE TABLE b (x);\nINSERT INTO b VALUES (1);\nGO\nBEGIN TRANSACTION;\n"
         "INSERT INTO b VALUES (2);\nGO\nINSERT INTO nosuch VALUES (3);\n",
         "\nStatement 5, on line 7, failed; ",
         "of the 4 statements before it, the first 2 were committed; the last 2 were carried "
         "out, and committed as they ran unless the text opened a transaction itself",
         "1"},
    };
    for (const auto& c : cases) {
        const TTempHome home;
        const std::string file = (home / "b.sqlite").string();
        const TCancelSignal cancel;
        TWholeBatches connection(FindDriver("SQLITE").Connect(
            {"B", "SQLITE", {{"PATH", file}, {"CREATE", "YES"}}}, "", "", cancel));
        std::string message;
        try {
            ExecuteScript(connection, c.sql, ScanSql(c.sql, connection.Dialect()).Parts);
        } catch (const EDatabaseError& error) {
            message = error.Message();
        }
        EXPECT_NE(message.find(c.place + c.claims), std::string::npos) << message;
        EXPECT_EQ(ToolOutput({"sqlite3", file}, home.Path(), "SELECT count(*) FROM b;"),
                  c.rows + "\n")
            << message;
    }
}
