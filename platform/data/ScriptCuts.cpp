#include "ScriptCuts.h"

#include <algorithm>
#include <utility>

int TScriptCuts::LineAt(std::size_t pos) {
    pos = std::min(pos, sql_.size());
    line_ += static_cast<int>(std::count(sql_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                         sql_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    counted_ = pos;
    return line_;
}

void TScriptCuts::Cut(std::size_t end, std::size_t next, int runs, std::optional<TCopyRows> copy) {
    const int statements = statements_ - statementsBefore_;
    if (statements > 0)
        parts_.push_back({begin_, end, beginLine_, statementsBefore_, statements, runs, copy});
    begin_ = next;
    beginLine_ = LineAt(next);
    statementsBefore_ = statements_;
}

std::vector<TScriptPart> TScriptCuts::Finish() {
    return FinishAt(sql_.size(), statements_);
}

std::vector<TScriptPart> TScriptCuts::FinishAt(std::size_t end, int statements) {
    if (statements > statementsBefore_)
        parts_.push_back(
            {begin_, end, beginLine_, statementsBefore_, statements - statementsBefore_});
    return std::move(parts_);
}
