#include "ScriptRunner.h"

#include "DatabaseError.h"

namespace {
// Where the parts before it left their work, known committed or not: of the statements before
// the text, the first `committed` are.
class TScriptRun {
public:
    TScriptRun(TDriverConnection& connection, const std::string& text, int committed = 0)
        : connection_(connection), text_(text), committed_(committed) {}

    // The data of a COPY that goes on past the text come from `more`.
    long long Execute(const TScriptPart& part, int runs,
                      const std::function<std::string_view()>& more = nullptr) {
        if (runs == 0)
            return -1;
        const std::string& sql = Text(part);
        long long changed = -1;
        for (int run = 0; run < runs; ++run) {
            connection_.BeginPart(part, committed_);
            AddRowsChanged(changed, part.Copy ? connection_.ExecuteCopy(sql, Data(*part.Copy, more))
                                              : connection_.Execute(sql));
            if (!connection_.MayHoldUncommitted())
                committed_ = part.StatementsBefore + part.Statements;
        }
        return changed;
    }

    std::unique_ptr<TCursor> Open(const TScriptPart& part) {
        connection_.BeginPart(part, committed_);
        return connection_.Open(Text(part));
    }

    int Committed() const { return committed_; }

private:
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
