#include "ScriptRunner.h"

#include "DatabaseError.h"
#include "StatementError.h"

#include <algorithm>
#include <type_traits>

namespace {
// Runs parts of a text on a connection. Of the statements before the text, the first
// `committed` are known committed, and so, as it goes, of those it has run.
class TScriptRun {
public:
    TScriptRun(TDriverConnection& connection, const std::string& text, int committed = 0)
        : connection_(connection), text_(text), committed_(committed) {}

    // Before any of them runs, every statement of the parts is offered to the driver's
    // refusal; `opened`: the last one's result set is opened.
    void Refuse(const std::vector<TScriptPart>& parts, bool opened) const {
        for (const TScriptPart& part : parts)
            for (const TSqlStatement& statement : part.Texts)
                connection_.Refuse(Statement(part, statement),
                                   opened && &part == &parts.back() &&
                                       &statement == &part.Texts.back());
    }

    // The data of a COPY that goes on past the text come from `more`.
    long long Execute(const TScriptPart& part, int runs,
                      const std::function<std::string_view()>& more = nullptr) {
        long long changed = -1;
        for (int run = 0; run < runs; ++run) {
            connection_.BeginPart(part, committed_);
            AddRowsChanged(changed, RunPart(part, more));
            Ran(part.StatementsBefore + part.Statements);
        }
        return changed;
    }

    // Runs the part's statements but the last, then opens the last one's result set.
    std::unique_ptr<TCursor> Open(const TScriptPart& part) {
        connection_.BeginPart(part, committed_);
        const std::size_t last = part.Texts.size() - 1;
        if (Batched(last)) {
            const std::vector<TSqlStatement> leading(part.Texts.begin(), part.Texts.end() - 1);
            connection_.RunBatch(Text(part).substr(0, part.Texts[last].Begin), leading, nullptr);
            Ran(part.StatementsBefore + static_cast<int>(last));
        } else {
            for (std::size_t index = 0; index < last; ++index)
                RunOne(part, index, &TDriverConnection::RunStatement);
        }
        return RunOne(part, last, &TDriverConnection::OpenStatement);
    }

    int Committed() const { return committed_; }

private:
    // The first `statements` of the text have run: committed, where no transaction is open,
    // else up to the last COMMIT a batch passed.
    void Ran(int statements) {
        committed_ = connection_.Transaction() == TTransactionState::Idle
                         ? statements
                         : std::max(committed_, connection_.Committed());
    }

    long long RunPart(const TScriptPart& part, const std::function<std::string_view()>& more) {
        if (part.Copy) {
            const TCopyData data = Data(*part.Copy, more);
            return connection_.RunBatch(Text(part), part.Texts, &data);
        }
        if (Batched(part.Texts.size()))
            return connection_.RunBatch(Text(part), part.Texts, nullptr);
        long long changed = -1;
        for (std::size_t index = 0; index < part.Texts.size(); ++index)
            AddRowsChanged(changed, RunOne(part, index, &TDriverConnection::RunStatement));
        return changed;
    }

    // Several statements go as one batch where the engine takes batches; one goes alone.
    bool Batched(std::size_t statements) const {
        return statements > 1 && connection_.TakesBatches();
    }

    // Statement `index` of the part, through the driver's `run`; its failure named in the
    // whole text, with what the engine kept of the statements before it.
    template <typename TRun>
    std::invoke_result_t<TRun, TDriverConnection&, const TStatementText&>
    RunOne(const TScriptPart& part, std::size_t index, TRun run) {
        const TSqlStatement& statement = part.Texts[index];
        const int number = static_cast<int>(index) + 1;
        connection_.AdmitStatement(number);
        const TTransactionState before = connection_.Transaction();
        try {
            return (connection_.*run)(Statement(part, statement));
        } catch (const ENoResultSet&) {
            throw; // the whole text was carried out
        } catch (const EDatabaseError& error) {
            throw Placed(ShiftedBy(error, statement.Begin), part, number, before);
        }
    }

    EDatabaseError Placed(const EDatabaseError& error, const TScriptPart& part, int number,
                          TTransactionState before) const {
        const EDatabaseError shifted = ShiftedBy(error, part.Begin);
        const int whole = part.StatementsBefore + number;
        const int line = part.Line - 1 + part.Texts[static_cast<std::size_t>(number - 1)].Line;
        if (connection_.Connected())
            return StatementFailure(shifted, whole, line,
                                    EarlierWork(before, connection_.Transaction()), committed_);
        // Lost, the engine ended an open transaction unseen; where none was open, the
        // statements before this one had committed.
        if (before == TTransactionState::Unknown)
            return LostConnectionFailure(shifted, whole, line,
                                         TEarlierWork::CommittedUnlessInTransaction, committed_);
        return LostConnectionFailure(shifted, whole, line, TEarlierWork::Unknown,
                                     before == TTransactionState::Idle ? whole - 1 : committed_);
    }

    TStatementText Statement(const TScriptPart& part, const TSqlStatement& statement) const {
        return {std::string_view(text_).substr(part.Begin + statement.Begin,
                                               statement.End - statement.Begin),
                part.Line - 1 + statement.BeginLine, statement.Closed};
    }

    TCopyData Data(const TCopyRows& rows, const std::function<std::string_view()>& more) const {
        return {std::string_view(text_).substr(rows.Begin, rows.End - rows.Begin), rows.Begin,
                rows.Line, more};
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
    int committed_ = 0;
};
} // namespace

void AddRowsChanged(long long& total, long long rows) {
    if (rows >= 0)
        total = (total < 0 ? 0 : total) + rows;
}

long long ExecuteScript(TDriverConnection& connection, const std::string& text,
                        const std::vector<TScriptPart>& parts) {
    int committed = 0;
    return ExecuteScriptPiece(connection, text, parts, committed, nullptr);
}

long long ExecuteScriptPiece(TDriverConnection& connection, const std::string& text,
                             const std::vector<TScriptPart>& parts, int& committed,
                             const std::function<std::string_view()>& more) {
    TScriptRun run(connection, text, committed);
    run.Refuse(parts, false);
    long long changed = -1;
    for (const TScriptPart& part : parts)
        AddRowsChanged(changed,
                       run.Execute(part, part.Runs, &part == &parts.back() ? more : nullptr));
    committed = run.Committed();
    return changed;
}

std::unique_ptr<TCursor> OpenScript(TDriverConnection& connection, const std::string& text,
                                    const std::vector<TScriptPart>& parts) {
    if (parts.empty())
        throw EDatabaseError("No SQL statement available");
    TScriptRun run(connection, text);
    run.Refuse(parts, !parts.back().Copy);
    for (auto part = parts.begin(); part + 1 != parts.end(); ++part)
        run.Execute(*part, part->Runs);
    const TScriptPart& last = parts.back();
    if (last.Copy) {
        run.Execute(last, last.Runs);
        throw ENoResultSet();
    }
    run.Execute(last, last.Runs - 1);
    return run.Open(last);
}
