#include "PostgresPipeline.h"

#include "PostgresErrors.h"
#include "SqlKeywords.h"
#include "SqlLexer.h"
#include "Timing.h"

#include <algorithm>
#include <string>

namespace {
// Results come back at least this often within a run of plain INSERTs.
constexpr std::size_t kFlushEvery = 64;

// INSERT … VALUES with no query inside: its time is its text's, unless a lock or trigger holds
// it.
bool IsPlainInsert(std::string_view text) {
    TSqlLexer lexer(text, PostgresDialect());
    TSqlToken token{};
    bool first = true;
    while (lexer.Next(token)) {
        if (token.Kind != TSqlTokenKind::Word)
            continue;
        const std::string_view word = text.substr(token.Begin, token.End - token.Begin);
        if (first ? !IsWord(word, "INSERT") : IsWord(word, "SELECT") || IsWord(word, "WITH"))
            return false;
        first = false;
    }
    return !first;
}
} // namespace

TPgPipeline::TPgPipeline(PGconn* conn, std::string_view text, std::vector<TSqlStatement> statements,
                         bool leadsToCopy)
    : conn_(conn), text_(text), statements_(std::move(statements)), leadsToCopy_(leadsToCopy) {
    for (const TSqlStatement& statement : statements_)
        plainInserts_.push_back(
            IsPlainInsert(text_.substr(statement.Begin, statement.End - statement.Begin)));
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
    if (!synced_ && (stopped_ || !leadsToCopy_))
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
    return !FlushAfter(sent_) || PQsendFlushRequest(conn_) == 1;
}

// Before a statement that may take long, the server hands back what it has, so the statement
// counted as running is the one it runs.
bool TPgPipeline::FlushAfter(std::size_t index) {
    const auto now = std::chrono::steady_clock::now();
    if (index + 1 < statements_.size() && plainInserts_[index + 1] &&
        index - lastFlush_ < kFlushEvery && now - lastFlushAt_ < kFlushSpacing)
        return false;
    lastFlush_ = index;
    lastFlushAt_ = now;
    return true;
}
