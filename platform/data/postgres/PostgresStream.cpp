#include "PostgresStream.h"

#include "PostgresCancel.h"
#include "PostgresErrors.h"
#include "StatementError.h"
#include "Timing.h"

#include <algorithm>

namespace {
// The blanks and "--" comments before a statement, which psql leaves out of what it sends: the
// server checks every byte against the client encoding, and a file may declare its encoding
// after a comment written in it.
std::size_t Lead(std::string_view text, std::size_t begin) {
    for (;;) {
        begin = std::min(text.find_first_not_of(" \t\r\n\f\v", begin), text.size());
        if (text.substr(begin, 2) != "--")
            return begin;
        begin = std::min(text.find_first_of("\r\n", begin), text.size());
    }
}
} // namespace

TPostgresStream::TPostgresStream(PGconn* conn, const std::string& sql, int firstLine,
                                 std::function<void()> copyIn)
    : TPostgresStream(conn, sql, {}, firstLine, std::move(copyIn)) {}

TPostgresStream::TPostgresStream(PGconn* conn, const std::string& sql,
                                 std::vector<TSqlStatement> statements, int firstLine,
                                 std::function<void()> copyIn)
    : conn_(conn), text_(sql), firstLine_(firstLine), copyIn_(std::move(copyIn)) {
    for (TSqlStatement& statement : statements)
        statement.Begin = std::min(Lead(text_, statement.Begin), statement.End);
    if (statements.size() <= 1) {
        lead_ = statements.empty() ? Lead(text_, 0) : statements.front().Begin;
        if (!PQsendQuery(conn_, sql.c_str() + lead_))
            throw EDatabaseError(ConnectionMessage(conn_));
        // Right after sending, this cannot fail; it holds for every statement of the text.
        PQsetSingleRowMode(conn_);
        return;
    }
    if (copyIn_) {
        copy_ = statements.back();
        statements.pop_back();
    }
    pipeline_.emplace(conn_, text_, std::move(statements), copy_.has_value());
}

TPostgresStream::~TPostgresStream() {
    if (finished_)
        return;
    // A failed cancel request only makes the drain read the rest of the rows. It is awaited, so
    // that it cannot land on the next statement; one without an answer is left to itself, and
    // the drain then waits for a server that the user may drop.
    TPgCanceller(conn_).Send().WaitAnswered(kPgCancelAnswer);
    Drain();
}

void TPostgresStream::StopSending() {
    if (pipeline_)
        pipeline_->Stop();
}

void TPostgresStream::Settle() {
    if (!finished_)
        Drain();
}

TPgResult TPostgresStream::Next() {
    if (finished_)
        return nullptr;
    TPgResult result = Pull();
    if (!result) {
        finished_ = true;
        if (PQstatus(conn_) != CONNECTION_OK)
            throw EDatabaseError(ConnectionMessage(conn_));
        return nullptr;
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
        serverFailed_ = true;
        EDatabaseError error = Failure(result.get());
        Drain();
        throw error;
    }
    // Each row of a result set comes alone; a statement's own result closes it.
    done_ += status == PGRES_SINGLE_TUPLE ? 0 : 1;
    return result;
}

// In a pipeline, and the COPY after it, the server places the error in the statement that
// failed, sent on its own.
EDatabaseError TPostgresStream::Failure(const PGresult* result) const {
    const TSqlStatement whole{lead_, text_.size(), 0, false, 0};
    const TSqlStatement& statement = pipeline_ ? pipeline_->Current() : copy_ ? *copy_ : whole;
    const std::string_view text = text_.substr(statement.Begin, statement.End - statement.Begin);
    const int line = firstLine_ - 1 + LineAt(text_, statement.Begin);
    return ShiftedBy(ResultError(result, conn_, text, line), statement.Begin);
}

// PQgetResult, with the client's part of COPY done: the server would wait for it otherwise. A
// pipeline's results run on past each query's end up to the Sync's.
TPgResult TPostgresStream::Pull() {
    for (;;) {
        if (pipeline_) {
            pipeline_->Feed();
            if (pipeline_->ReadyForCopy() ? !SendCopy() : !pipeline_->Waiting())
                return nullptr;
        }
        TPgResult result(PQgetResult(conn_));
        if (!result) {
            if (!pipeline_ || PQstatus(conn_) != CONNECTION_OK)
                return nullptr;
            pipeline_->QueryEnded();
            continue;
        }
        switch (PQresultStatus(result.get())) {
        case PGRES_COPY_IN:
            if (copyIn_)
                copyIn_();
            else
                PQputCopyEnd(conn_, "this program sends no COPY data");
            break;
        case PGRES_COPY_OUT:
            DiscardCopyData(); // like the rows of a query that is only carried out
            break;
        case PGRES_PIPELINE_ABORTED: // skipped after the statement that failed
            break;
        case PGRES_PIPELINE_SYNC:
            pipeline_.reset();
            return nullptr;
        default:
            return result;
        }
    }
}

// Out of pipeline mode, as a simple query: the server goes on in the transaction of the
// statements before it, which no Sync has ended, and ends it with the COPY. False where the
// connection cannot take it, which its state then tells.
bool TPostgresStream::SendCopy() {
    pipeline_.reset();
    const std::string copy(text_.substr(copy_->Begin, copy_->End - copy_->Begin));
    return PQsendQuery(conn_, copy.c_str()) == 1;
}

void TPostgresStream::DiscardCopyData() {
    char* data = nullptr;
    while (PQgetCopyData(conn_, &data, 0) > 0)
        PQfreemem(data);
}

// What the server still sends ends the statements it runs; a failure among them ends their
// transaction.
void TPostgresStream::Drain() {
    StopSending();
    while (const TPgResult result = Pull()) {
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            serverFailed_ = true;
        else if (!serverFailed_ && status != PGRES_SINGLE_TUPLE)
            ++done_;
    }
    finished_ = true;
}
