#include "ScriptRunner.h"

#include "DatabaseError.h"
#include "StatementError.h"
#include "TransactionWords.h"

#include <algorithm>
#include <type_traits>

namespace {
const char* const kNoCopyData = " starts the data of a COPY … FROM STDIN, which only a PostgreSQL "
                                "alias takes from the text";

// How a statement left the transaction.
struct TLeft {
    TTransactionState After;
    bool Committed; // it ended one that the engine committed
};

// How a statement left the transaction, by its words, from the state before it. A COMMIT
// commits what came before it even where the state is unknown.
TLeft AfterWords(TTransactionWord word, TTransactionState before) {
    const bool commits = word == TTransactionWord::Commits || word == TTransactionWord::Chains;
    if (before == TTransactionState::Unknown || word == TTransactionWord::Unknowable)
        return {TTransactionState::Unknown, commits};
    switch (word) {
    case TTransactionWord::Opens:
    case TTransactionWord::Chains:
        return {TTransactionState::Open, commits};
    case TTransactionWord::Commits:
    case TTransactionWord::RollsBack:
        return {TTransactionState::Idle, commits};
    default:
        return {before, false};
    }
}

// Runs parts of a text on a connection, hearing the driver's facts of each batch, and keeping
// what the engine kept of the statements it ran.
class TScriptRun final : private TBatchFacts {
public:
    TScriptRun(TDriverConnection& connection, const std::string& text, TScriptKept kept = {})
        : connection_(connection), text_(text), kept_(kept) {}

    // Before any of them runs, every statement of the parts is offered to the driver's
    // refusal, and data of a COPY to a driver that takes none refused; `opened`: the last
    // one's result set is opened.
    void Refuse(const std::vector<TScriptPart>& parts, bool opened) const {
        for (const TScriptPart& part : parts) {
            if (part.Copy && !connection_.TakesCopyData())
                throw EDatabaseError("Line " + std::to_string(part.Copy->Line) + kNoCopyData,
                                     TFailureKind::Refused);
            for (const TSqlStatement& statement : part.Texts)
                connection_.Refuse(Statement(part, statement),
                                   opened && &part == &parts.back() &&
                                       &statement == &part.Texts.back());
        }
    }

    // The data of a COPY that goes on past the text come from `more`.
    long long Execute(const TScriptPart& part, int runs,
                      const std::function<std::string_view()>& more = nullptr) {
        if (!part.Encoding.empty())
            return SetEncoding(part);
        long long changed = -1;
        for (int run = 0; run < runs; ++run) {
            Enter(part, run);
            AddRowsChanged(changed, RunPart(part, more));
            PartEnded(static_cast<int>(part.Texts.size()));
        }
        return changed;
    }

    // Runs the part's statements but the last, then opens the last one's result set.
    std::unique_ptr<TCursor> Open(const TScriptPart& part) {
        Enter(part, part.Runs - 1);
        const std::size_t last = part.Texts.size() - 1;
        if (Batched(last)) {
            const std::string leading = Text(part).substr(0, part.Texts[last].Begin);
            const std::vector<TSqlStatement> statements(part.Texts.begin(), part.Texts.end() - 1);
            RunBatch({leading, statements, part.Line, nullptr});
            PartEnded(static_cast<int>(last));
        } else {
            for (std::size_t index = 0; index < last; ++index)
                RunOne(index, &TDriverConnection::RunStatement);
        }
        return RunOne(last, &TDriverConnection::OpenStatement);
    }

    const TScriptKept& Kept() const { return kept_; }

private:
    // Run `run` (from 0) of the part starts: each run's statements are numbered apart.
    void Enter(const TScriptPart& part, int run) {
        part_ = &part;
        before_ = part.StatementsBefore + run * part.Statements;
    }

    // The facts of a batch.
    void Starts(int number) override {
        connection_.Book().Admit(before_ + std::min(number, part_->Statements));
    }
    void Ended(int number, TTransactionState after, bool committed) override {
        ended_ = number;
        See(number, {after, committed});
    }
    bool Cancelled() const override { return connection_.Book().CancelRequested(); }

    // Statement `number` of the part in hand ended, leaving the transaction as `left` says,
    // or, where the engine does not tell, as its words do.
    void See(int number, TLeft left) {
        if (left.After == TTransactionState::Unknown)
            left = SeenByWords(number);
        kept_.Ended(before_ + number, left.After, left.Committed, batch_);
    }

    TLeft SeenByWords(int number) {
        const TSqlStatement& statement = part_->Texts[static_cast<std::size_t>(number - 1)];
        TLeft seen =
            AfterWords(TransactionWord(Statement(*part_, statement).Text, connection_.Dialect()),
                       connection_.Book().SeenTransaction());
        connection_.Book().SeeTransaction(seen.After);
        // A transaction a text opened may end unseen (an engine that commits on DDL).
        if (seen.After == TTransactionState::Open)
            seen.After = TTransactionState::Unknown;
        return seen;
    }

    // The first `statements` of the part have run.
    void PartEnded(int statements) {
        kept_.Settled(before_ + statements, connection_.Transaction());
    }

    // As psql sets it for "\\encoding NAME": the server is told, and it reads what follows so.
    long long SetEncoding(const TScriptPart& part) {
        const std::string set = "SET client_encoding = '" + part.Encoding + "'";
        try {
            connection_.RunStatement({set, part.Line, false});
        } catch (const EDatabaseError& error) {
            throw EDatabaseError("Line " + std::to_string(part.Line) + ": psql's \\encoding " +
                                     part.Encoding + " failed: " + error.Message(),
                                 error.EngineCode())
                .OnLine(part.Line);
        }
        return -1;
    }

    long long RunPart(const TScriptPart& part, const std::function<std::string_view()>& more) {
        if (part.Copy) {
            const TCopyData data = Data(part, more);
            return RunBatch({Text(part), part.Texts, part.Line, &data});
        }
        if (Batched(part.Texts.size()))
            return RunBatch({Text(part), part.Texts, part.Line, nullptr});
        long long changed = -1;
        for (std::size_t index = 0; index < part.Texts.size(); ++index)
            AddRowsChanged(changed, RunOne(index, &TDriverConnection::RunStatement));
        return changed;
    }

    // Several statements go as one batch where the engine takes batches; one goes alone.
    bool Batched(std::size_t statements) const {
        return statements > 1 && connection_.TakesBatches();
    }

    long long RunBatch(const TBatch& batch) {
        ended_ = 0;
        batch_ = true;
        try {
            const long long changed = connection_.RunBatch(batch, *this);
            batch_ = false;
            return changed;
        } catch (const EDatabaseError& error) {
            batch_ = false;
            if (Unplaced(error))
                throw kept_.BatchFailure(ShiftedBy(error, part_->Begin), before_ + 1,
                                         before_ + static_cast<int>(batch.Statements.size()),
                                         part_->Line - 1 + part_->Texts.front().Line);
            throw Failed(error, FailedInBatch(error, batch.Statements));
        }
    }

    // A batch's failure that neither the error's position nor the ends told place.
    bool Unplaced(const EDatabaseError& error) const {
        return !connection_.TellsBatchEnds() && error.Position() == std::string::npos &&
               connection_.Connected() && error.Kind() != TFailureKind::Cancelled;
    }

    // The statement that holds the error's position, or else the first one that did not end.
    int FailedInBatch(const EDatabaseError& error, const std::vector<TSqlStatement>& statements) {
        std::size_t index = static_cast<std::size_t>(ended_);
        if (error.Position() != std::string::npos) {
            index = 0;
            while (index + 1 < statements.size() && statements[index + 1].Begin <= error.Position())
                ++index;
        }
        return static_cast<int>(std::min(index, statements.size() - 1)) + 1;
    }

    // Statement `index` of the part, through the driver's `run`.
    template <typename TRun>
    std::invoke_result_t<TRun, TDriverConnection&, const TStatementText&> RunOne(std::size_t index,
                                                                                 TRun run) {
        const TSqlStatement& statement = part_->Texts[index];
        const int number = static_cast<int>(index) + 1;
        Starts(number);
        try {
            auto result = (connection_.*run)(Statement(*part_, statement));
            See(number, {connection_.Transaction(), false});
            return result;
        } catch (const ENoResultSet&) {
            See(number, {connection_.Transaction(), false});
            throw; // the whole text was carried out
        } catch (const EDatabaseError& error) {
            throw Failed(ShiftedBy(error, statement.Begin), number);
        }
    }

    // The failure of statement `number` of the part in hand, its position one in the part's
    // text, placed in the whole text with what became of the statements before it.
    EDatabaseError Failed(const EDatabaseError& error, int number) {
        const EDatabaseError shifted = ShiftedBy(error, part_->Begin);
        const int whole = before_ + number;
        const int line = part_->Line - 1 + part_->Texts[static_cast<std::size_t>(number - 1)].Line;
        if (!connection_.Connected()) {
            connection_.Book().SeeTransaction(TTransactionState::Idle); // the session ended
            return kept_.Lost(shifted, whole, line).OfKind(TFailureKind::LostConnection);
        }
        return kept_.Failure(shifted, whole, line, connection_.Transaction(),
                             error.Kind() == TFailureKind::Cancelled);
    }

    TStatementText Statement(const TScriptPart& part, const TSqlStatement& statement) const {
        return {std::string_view(text_).substr(part.Begin + statement.Begin,
                                               statement.End - statement.Begin),
                part.Line - 1 + statement.BeginLine, statement.Closed};
    }

    // The COPY's data, their offset one in the part's text, as a batch's positions are.
    TCopyData Data(const TScriptPart& part, const std::function<std::string_view()>& more) const {
        const TCopyRows& rows = *part.Copy;
        return {std::string_view(text_).substr(rows.Begin, rows.End - rows.Begin),
                rows.Begin - part.Begin, rows.Line, more};
    }

    // A part that is the whole text runs from the text itself, which is then never copied.
    const std::string& Text(const TScriptPart& part) {
        if (part.Begin == 0 && part.End == text_.size())
            return text_;
        own_ = text_.substr(part.Begin, part.End - part.Begin);
        return own_;
    }

    TDriverConnection& connection_;
    const std::string& text_;
    std::string own_;
    TScriptKept kept_;
    const TScriptPart* part_ = nullptr;
    int before_ = 0;     // the statements before the run of the part in hand
    int ended_ = 0;      // of the batch in hand
    bool batch_ = false; // a batch runs, whose Idle after a statement is a COMMIT it passed
};
} // namespace

void AddRowsChanged(long long& total, long long rows) {
    if (rows >= 0)
        total = (total < 0 ? 0 : total) + rows;
}

long long ExecuteScript(TDriverConnection& connection, const std::string& text,
                        const std::vector<TScriptPart>& parts) {
    TScriptKept kept;
    return ExecuteScriptPiece(connection, text, parts, kept, nullptr);
}

long long ExecuteScriptPiece(TDriverConnection& connection, const std::string& text,
                             const std::vector<TScriptPart>& parts, TScriptKept& kept,
                             const std::function<std::string_view()>& more) {
    TScriptRun run(connection, text, kept);
    run.Refuse(parts, false);
    long long changed = -1;
    for (const TScriptPart& part : parts)
        AddRowsChanged(changed,
                       run.Execute(part, part.Runs, &part == &parts.back() ? more : nullptr));
    kept = run.Kept();
    return changed;
}

std::unique_ptr<TCursor> OpenScript(TDriverConnection& connection, const std::string& text,
                                    const std::vector<TScriptPart>& parts) {
    if (parts.empty())
        throw EDatabaseError("No SQL statement available", TFailureKind::Refused);
    TScriptRun run(connection, text);
    run.Refuse(parts, !parts.back().Copy);
    for (auto part = parts.begin(); part + 1 != parts.end(); ++part)
        run.Execute(*part, part->Runs);
    const TScriptPart& last = parts.back();
    if (last.Copy || !last.Encoding.empty()) {
        run.Execute(last, last.Runs);
        throw ENoResultSet();
    }
    run.Execute(last, last.Runs - 1);
    return run.Open(last);
}
