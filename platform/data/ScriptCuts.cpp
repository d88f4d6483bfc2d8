/*
 * Collects the parts of a script while a scanner reports, front to back, where statements start
 * and end and where parts are cut. Part offsets count from the start of sql_, while statement
 * offsets and lines count from their own part. The statements gathered in texts_ move into a part
 * at each cut or at the finish, which hands the parts over and leaves the object spent.
 */
#include "ScriptCuts.h"

#include <algorithm>
#include <utility>

int TScriptCuts::LineAt(std::size_t pos) {
    pos = std::min(pos, sql_.size());
    if (pos < counted_) // a short way back: the count stays where it is
        return line_ - static_cast<int>(
                           std::count(sql_.begin() + static_cast<std::ptrdiff_t>(pos),
                                      sql_.begin() + static_cast<std::ptrdiff_t>(counted_), '\n'));
    line_ += static_cast<int>(std::count(sql_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                         sql_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    counted_ = pos;
    return line_;
}

void TScriptCuts::StatementStarts(std::size_t pos) {
    ++statements_;
    const int line = LineAt(pos);
    // In "SELECT 1;\nSELECT 2" the second statement begins at 9, right after the semicolon, but
    // its line is 2, where its first token stands. The end is provisional until StatementEnds or
    // TakeTexts sets it.
    texts_.push_back(
        {from_ - begin_, sql_.size(), line - beginLine_ + 1, false, fromLine_ - beginLine_ + 1});
}

void TScriptCuts::StatementEnds(std::size_t end, bool content) {
    // A lone semicolon has no entry in texts_ to close; it only moves the next start.
    if (content) {
        texts_.back().End = end - begin_;
        texts_.back().Closed = true;
    }
    from_ = end;
    fromLine_ = LineAt(end);
}

// The statements of the part in hand, the first `count` of them, the last one closed or not
// ending where the part ends.
std::vector<TSqlStatement> TScriptCuts::TakeTexts(std::size_t end, int count) {
    texts_.erase(texts_.begin() + count, texts_.end());
    if (!texts_.empty() && !texts_.back().Closed)
        texts_.back().End = end - begin_;
    return std::move(texts_);
}

void TScriptCuts::Cut(std::size_t end, std::size_t next, int runs, std::optional<TCopyRows> copy) {
    const int statements = statements_ - statementsBefore_;
    if (statements > 0)
        parts_.push_back({begin_, end, beginLine_, statementsBefore_, statements, runs, copy,
                          TakeTexts(end, statements)});
    texts_.clear();
    // Two statements after four earlier ones, run 3 times, raise the count from 6 to 10; with 0
    // runs it falls back to 4.
    statements_ += (runs - 1) * statements; // each run's statements are numbered apart
    begin_ = next;
    beginLine_ = LineAt(next);
    statementsBefore_ = statements_;
    from_ = next;
    fromLine_ = beginLine_;
}

void TScriptCuts::SetsEncoding(std::size_t pos, std::string encoding) {
    // Added directly, since Cut would leave out a part without statements.
    parts_.push_back(
        {pos, pos, LineAt(pos), statements_, 0, 1, std::nullopt, {}, std::move(encoding)});
}

std::vector<TScriptPart> TScriptCuts::Finish() {
    return FinishAt(sql_.size(), statements_);
}

std::vector<TScriptPart> TScriptCuts::FinishAt(std::size_t end, int statements) {
    if (statements > statementsBefore_)
        parts_.push_back({begin_, end, beginLine_, statementsBefore_,
                          statements - statementsBefore_, 1, std::nullopt,
                          TakeTexts(end, statements - statementsBefore_)});
    return std::move(parts_);
}
