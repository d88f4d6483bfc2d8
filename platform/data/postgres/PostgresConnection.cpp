#include "PostgresConnection.h"

#include "ConnectRetry.h"
#include "PostgresCopy.h"
#include "PostgresCursor.h"
#include "PostgresErrors.h"
#include "PostgresPoll.h"
#include "PostgresStream.h"
#include "ScriptRunner.h"
#include "SqlScan.h"
#include "StatementError.h"
#include "Timing.h"
#include "TransactionWords.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {
// A query's command status counts the rows it returned, which it did not change.
bool OnlyReads(PGresult* result) {
    const std::string status = PQcmdStatus(result);
    return PQresultStatus(result) == PGRES_TUPLES_OK &&
           (status.starts_with("SELECT") || status.starts_with("FETCH"));
}

// While a text's results come the server tells no state (libpq's is "active"): until the text
// ends, a statement of it ran in a transaction (the server's implicit one, or one it opened),
// or ended one. The server's tag "ROLLBACK" ends ROLLBACK, ROLLBACK TO SAVEPOINT and the COMMIT
// of an aborted transaction, "COMMIT" also COMMIT AND CHAIN: the statement's words tell which.
// The layer asks the server's state once the text has ended.
void TellEnded(TBatchFacts& facts, int number, PGresult* result, std::string_view statement) {
    const std::string_view tag = PQcmdStatus(result);
    const bool committed = tag == "COMMIT";
    if (!committed && tag != "ROLLBACK")
        return facts.Ended(number, TTransactionState::Open, false);
    const TTransactionWord word = TransactionWord(statement, PostgresDialect());
    const bool ends = word == TTransactionWord::Commits || word == TTransactionWord::RollsBack;
    facts.Ended(number, ends ? TTransactionState::Idle : TTransactionState::Open, committed);
}
} // namespace

// A pipeline speaks the extended protocol, which pgbouncer's admin console refuses, dropping
// the connection: it gets the statements one at a time in the simple protocol, as psql sends
// them. The console names itself in its server_version ("1.18.0/bouncer").
bool TPostgresConnection::TakesBatches() const {
    const char* version = PQparameterStatus(conn_.get(), "server_version");
    return !version || !std::string_view(version).ends_with("/bouncer");
}

long long TPostgresConnection::RunStatement(const TStatementText& statement) {
    canceller_.AwaitLast(kPgCancelAnswer);
    const std::string sql(statement.Text);
    TPostgresStream stream(conn_.get(), sql, statement.Line);
    oneAtATime_ = true;
    return Take(stream, nullptr, nullptr);
}

long long TPostgresConnection::RunBatch(const TBatch& batch, TBatchFacts& facts) {
    canceller_.AwaitLast(kPgCancelAnswer);
    facts.Starts(1);
    std::function<void()> copyIn;
    if (batch.Copy)
        copyIn = [this, &batch, &facts] {
            SendCopyData(conn_.get(), *batch.Copy, [&facts] { return facts.Cancelled(); });
        };
    TPostgresStream stream(conn_.get(), batch.Text, batch.Statements, batch.Line,
                           std::move(copyIn));
    oneAtATime_ = stream.OneAtATime() || batch.Statements.size() <= 1;
    try {
        return Take(stream, &batch, &facts);
    } catch (const EDatabaseError& error) {
        stream.Settle();
        throw batch.Copy ? CopyRowFailure(error, *batch.Copy) : error;
    }
}

// The results of the stream's statements, those of the batch or one, each one of a batch told
// to `facts` as it starts and ends (none for a statement run alone: the layer asks the server
// itself); the rows they changed together.
long long TPostgresConnection::Take(TPostgresStream& stream, const TBatch* batch,
                                    TBatchFacts* facts) {
    const int count = batch ? static_cast<int>(batch->Statements.size()) : 1;
    long long changed = -1; // unknown until a statement's command status tells
    int started = 1;
    int ended = 0;
    int cancelledAt = -1;
    while (const TPgResult result = stream.Next()) {
        if (facts && stream.Done() > ended) {
            ended = stream.Done();
            const TSqlStatement& statement = batch->Statements[static_cast<std::size_t>(ended - 1)];
            TellEnded(*facts, ended, result.get(),
                      std::string_view(batch->Text)
                          .substr(statement.Begin, statement.End - statement.Begin));
        }
        // Once the last has ended there is none to stop: the text has done its work.
        if (stream.Done() < count && Book().CancelRequested())
            CancelAgain(stream, cancelledAt);
        else if (facts && stream.Done() == started && started < count)
            facts->Starts(++started);
        const std::string rows = OnlyReads(result.get()) ? "0" : PQcmdTuples(result.get());
        if (!rows.empty())
            AddRowsChanged(changed, std::stoll(rows));
    }
    if (stream.Done() < count)
        StoppedEarly(stream, facts);
    return changed;
}

// The server drops a cancel that comes while it reads the next statement, and a pipeline has
// sent the statements ahead: each statement that ends after a cancel brings another, and no
// further statement is sent.
void TPostgresConnection::CancelAgain(TPostgresStream& stream, int& cancelledAt) {
    if (stream.Done() == cancelledAt)
        return;
    cancelledAt = stream.Done();
    stream.StopSending();
    Cancel();
}

// The text ended before its last statement: a cancel stopped it there, or the connection could
// not take the rest.
void TPostgresConnection::StoppedEarly(const TPostgresStream& stream, TBatchFacts* facts) {
    if (!Book().CancelRequested() || !facts)
        throw EDatabaseError(ConnectionMessage(conn_.get()));
    facts->Starts(stream.Done() + 1); // raises: the command was cancelled
}

// The server answers a COMMIT of a transaction it has aborted with ROLLBACK.
void TPostgresConnection::Commit() {
    const TTransactionState state = Transaction();
    if (state == TTransactionState::Idle)
        return;
    RunStatement({"COMMIT", 1, false});
    if (state == TTransactionState::Aborted)
        throw EDatabaseError("The transaction had failed, so COMMIT rolled it back: none of its "
                             "work was kept");
}

void TPostgresConnection::Rollback() {
    if (Transaction() != TTransactionState::Idle)
        RunStatement({"ROLLBACK", 1, false});
}

// The server reports both settings whenever they change: a standby is in hot standby, and a
// role or database may default its transactions to read only.
TConnectionPlace TPostgresConnection::Place() {
    const auto on = [this](const char* setting) {
        const char* value = PQparameterStatus(conn_.get(), setting);
        return value && std::string_view(value) == "on";
    };
    return {std::string(PQhost(conn_.get())) + ":" + PQport(conn_.get()) + "/" + PQdb(conn_.get()),
            on("in_hot_standby") || on("default_transaction_read_only")};
}

// As psql prints it: "NOTICE:  text", with a DETAIL or HINT line where the server gave one.
void TPostgresConnection::ReceiveNotice(void* connection, const PGresult* notice) {
    std::string text = PQresultErrorMessage(notice);
    while (text.ends_with('\n'))
        text.pop_back();
    auto* self = static_cast<TPostgresConnection*>(connection);
    self->Book().Message(std::move(text), self->oneAtATime_);
}

// libpq's own reset: the same hosts, in order, with the login it holds, so a multi-host alias
// follows its target_session_attrs to the server that now takes its sessions; tried again
// while none does, as in a failover's gap, within the time a connect has.
bool TPostgresConnection::Reconnect(const TCancelSignal& cancel) {
    const TConnectDeadline deadline(timeoutSeconds_);
    RetryConnect(
        cancel, deadline,
        [&](int number) {
            Book().ReconnectAttempt(number);
            if (!PQresetStart(conn_.get()))
                throw EDatabaseError(ConnectionMessage(conn_.get()));
            AwaitConnected(conn_.get(), cancel, deadline, PQresetPoll);
        },
        RefusesTheLogin);
    canceller_ = TPgCanceller(conn_.get()); // the new server process has a key of its own
    socket_ = TSocketHold(PQsocket(conn_.get()));
    return true;
}

// With the options libpq keeps of this connection, its password among them, to the server it
// reached (not another host of the alias's list).
std::unique_ptr<TDriverConnection> TPostgresConnection::OpenSession(const TCancelSignal& cancel) {
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfo(conn_.get()), PQconninfoFree);
    if (!options)
        throw EDatabaseError("Not enough memory to open a session of its own for the file");
    const std::string host = PQhost(conn_.get());
    const std::string port = PQport(conn_.get());
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        const std::string_view keyword = option->keyword;
        const char* value = keyword == "host"       ? host.c_str()
                            : keyword == "port"     ? port.c_str()
                            : keyword == "hostaddr" ? nullptr
                                                    : option->val;
        if (value && *value) {
            keywords.push_back(option->keyword);
            values.push_back(value);
        }
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    TPgConnHandle conn(PQconnectStartParams(keywords.data(), values.data(), 0));
    if (!conn)
        throw EDatabaseError("Not enough memory to open a session of its own for the file");
    if (PQstatus(conn.get()) == CONNECTION_BAD)
        throw EDatabaseError(ConnectionMessage(conn.get()));
    AwaitConnected(conn.get(), cancel, TConnectDeadline(timeoutSeconds_), PQconnectPoll);
    return std::make_unique<TPostgresConnection>(std::move(conn), timeoutSeconds_);
}

// As pgbouncer resets a server session it hands on in session pooling. Inside a transaction the
// close ends it, and a pooler then closes the server's session too.
void TPostgresConnection::EndSession() {
    if (Connected() && Transaction() == TTransactionState::Idle)
        RunStatement({"DISCARD ALL", 1, false});
}

void TPostgresConnection::Cancel() {
    canceller_.Send();
}

void TPostgresConnection::Drop() {
    socket_.ShutDown();
}

// The statement goes on its own, so its result can stream while nothing follows it.
std::unique_ptr<TCursor> TPostgresConnection::OpenStatement(const TStatementText& statement) {
    canceller_.AwaitLast(kPgCancelAnswer);
    oneAtATime_ = true;
    beforeCursor_ = Transaction();
    auto cursor =
        std::make_unique<TPostgresCursor>(conn_.get(), std::string(statement.Text), statement.Line);
    if (!cursor->HasResult())
        throw ENoResultSet();
    return cursor;
}

TTransactionState TPostgresConnection::Transaction() const {
    switch (PQtransactionStatus(conn_.get())) {
    case PQTRANS_IDLE:
        return TTransactionState::Idle;
    case PQTRANS_INTRANS:
        return TTransactionState::Open;
    case PQTRANS_INERROR:
        return TTransactionState::Aborted;
    case PQTRANS_ACTIVE:
        return beforeCursor_;
    default:
        return TTransactionState::Unknown;
    }
}
