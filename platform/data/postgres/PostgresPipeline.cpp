#include "PostgresPipeline.h"

#include "PostgresErrors.h"

#include <algorithm>
#include <string>

TPgPipeline::TPgPipeline(PGconn* conn, std::string_view text, std::vector<TSqlStatement> statements)
    : conn_(conn), text_(text), statements_(std::move(statements)) {
    if (!PQenterPipelineMode(conn_))
        throw EDatabaseError(ConnectionMessage(conn_));
}

// Refused, harmlessly, while results are still to come: only a lost connection leaves them.
TPgPipeline::~TPgPipeline() {
    PQexitPipelineMode(conn_);
}

void TPgPipeline::Feed() {
    while (!stopped_ && sent_ < statements_.size()) {
        if (sent_ > ended_ && ResultWaits())
            return;
        if (!Send(statements_[sent_]))
            stopped_ = true;
        else
            ++sent_;
    }
    if (!synced_)
        synced_ = PQpipelineSync(conn_) == 1;
}

void TPgPipeline::QueryEnded() {
    ++ended_;
    // Each query in turn hands its rows one at a time, as the single statement of a text does.
    PQsetSingleRowMode(conn_);
}

const TSqlStatement& TPgPipeline::Current() const {
    return statements_[std::min(ended_, statements_.size() - 1)];
}

// A connection that fails here fails PQgetResult too, which then says why.
bool TPgPipeline::ResultWaits() {
    return !PQconsumeInput(conn_) || !PQisBusy(conn_);
}

bool TPgPipeline::Send(const TSqlStatement& statement) {
    const std::string query(text_.substr(statement.Begin, statement.End - statement.Begin));
    if (!PQsendQueryParams(conn_, query.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    if (sent_ == ended_)
        PQsetSingleRowMode(conn_);
    return PQsendFlushRequest(conn_) == 1;
}
