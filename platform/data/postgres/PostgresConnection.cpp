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

#include <algorithm>
#include <string>
#include <string_view>

namespace {
// A query's command status counts the rows it returned, which it did not change.
bool OnlyReads(PGresult* result) {
    const std::string status = PQcmdStatus(result);
    return PQresultStatus(result) == PGRES_TUPLES_OK &&
           (status.starts_with("SELECT") || status.starts_with("FETCH"));
}

// A COMMIT (or END) the server finished committed every statement before it in the text.
bool Commits(PGresult* result) {
    return std::string_view(PQcmdStatus(result)) == "COMMIT";
}

} // namespace

// The failed statement: the one that holds the error's position, or else the first one the
// server did not finish. Of those before it, the first `committed` are known committed. The
// stream has ended, so the transaction's state is the server's last word.
EDatabaseError TPostgresConnection::PlacedFailure(const EDatabaseError& error,
                                                  const std::vector<TSqlStatement>& statements,
                                                  const TPostgresStream& stream,
                                                  int committed) const {
    std::size_t index = static_cast<std::size_t>(stream.Done());
    if (error.Position() != std::string::npos) {
        index = 0;
        while (index + 1 < statements.size() && statements[index + 1].Begin <= error.Position())
            ++index;
    }
    if (index >= statements.size())
        return ShiftedBy(error, 0);
    const int number = static_cast<int>(index) + 1;
    if (!Connected())
        return LostFailure(error, number, statements[index].Line, TEarlierWork::Unknown, committed);
    // A batch runs in the server's implicit transaction unless it ends it itself: a failure
    // the server reported ended that one as it ends any open transaction.
    const TEarlierWork rest = EarlierWork(
        stream.ServerFailed() ? TTransactionState::Open : TTransactionState::Idle, Transaction());
    return Failure(error, number, statements[index].Line, rest,
                   rest == TEarlierWork::Kept ? number - 1 : committed);
}

// A pipeline speaks the extended protocol, which pgbouncer's admin console refuses, dropping
// the connection: it gets the statements one at a time in the simple protocol, as psql sends
// them. The console names itself in its server_version ("1.18.0/bouncer").
bool TPostgresConnection::TakesBatches() const {
    const char* version = PQparameterStatus(conn_.get(), "server_version");
    return !version || !std::string_view(version).ends_with("/bouncer");
}

long long TPostgresConnection::RunStatement(const TStatementText& statement) {
    canceller_.AwaitLast(kCancelAnswer);
    const std::string sql(statement.Text);
    TPostgresStream stream(conn_.get(), sql, statement.Line);
    oneAtATime_ = true;
    int committed = 0;
    return Take(stream, 1, committed);
}

long long TPostgresConnection::RunBatch(const std::string& text,
                                        const std::vector<TSqlStatement>& statements,
                                        const TCopyData* copy) {
    canceller_.AwaitLast(kCancelAnswer);
    AdmitStatement(1);
    std::function<void()> copyIn;
    if (copy)
        copyIn = [this, copy] {
            SendCopyData(conn_.get(), *copy, [this] { return CancelRequested(); });
        };
    TPostgresStream stream(conn_.get(), text, statements, PartLine(), std::move(copyIn));
    oneAtATime_ = stream.OneAtATime() || PartStatements() <= 1;
    int committed = 0;
    try {
        const long long changed = Take(stream, static_cast<int>(statements.size()), committed);
        ReportCommitted(committed);
        return changed;
    } catch (const EDatabaseError& error) {
        stream.Settle();
        const EDatabaseError placed = PlacedFailure(error, statements, stream, committed);
        throw copy ? CopyRowFailure(placed, *copy) : placed;
    }
}

// The results of the stream's `count` statements, each one counted as it starts; the rows they
// changed together. Of them, the first `committed` are known committed as it goes.
long long TPostgresConnection::Take(TPostgresStream& stream, int count, int& committed) {
    long long changed = -1; // unknown until a statement's command status tells
    int number = 1;
    int cancelledAt = -1;
    while (const TPgResult result = stream.Next()) {
        if (Commits(result.get()))
            committed = stream.Done();
        // Once the last has ended there is none to stop: the text has done its work.
        if (stream.Done() < count && CancelRequested())
            CancelAgain(stream, cancelledAt);
        else if (stream.Done() == number && number < count)
            AdmitStatement(++number);
        const std::string rows = OnlyReads(result.get()) ? "0" : PQcmdTuples(result.get());
        if (!rows.empty())
            AddRowsChanged(changed, std::stoll(rows));
    }
    if (stream.Done() < count)
        StoppedEarly(stream);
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
void TPostgresConnection::StoppedEarly(const TPostgresStream& stream) {
    if (!CancelRequested())
        throw EDatabaseError(ConnectionMessage(conn_.get()));
    AdmitStatement(stream.Done() + 1); // raises: the command was cancelled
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
    self->ReportMessage(self->oneAtATime_ ? self->Progress().Statement : 0, std::move(text));
}

// libpq's own reset: the same hosts, in order, with the login it holds, so a multi-host alias
// follows its target_session_attrs to the server that now takes its sessions; tried again
// while none does, as in a failover's gap, within the time a connect has.
bool TPostgresConnection::Reconnect(const TCancelSignal& cancel) {
    const TConnectDeadline deadline(timeoutSeconds_);
    RetryConnect(
        cancel, deadline,
        [&](int number) {
            ReportReconnectAttempt(number);
            if (!PQresetStart(conn_.get()))
                throw EDatabaseError(ConnectionMessage(conn_.get()));
            AwaitConnected(conn_.get(), cancel, deadline, PQresetPoll);
        },
        RefusesTheLogin);
    canceller_ = TPgCanceller(conn_.get()); // the new server process has a key of its own
    socket_ = TSocketHold(PQsocket(conn_.get()));
    return true;
}

void TPostgresConnection::Cancel() {
    canceller_.Send();
}

void TPostgresConnection::Drop() {
    socket_.ShutDown();
}

// The statement goes on its own, so its result can stream while nothing follows it.
std::unique_ptr<TCursor> TPostgresConnection::OpenStatement(const TStatementText& statement) {
    canceller_.AwaitLast(kCancelAnswer);
    oneAtATime_ = true;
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
    default:
        return TTransactionState::Unknown;
    }
}
