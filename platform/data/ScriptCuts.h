#pragma once
#include "ScriptPart.h"

#include <string>
#include <string_view>
#include <vector>

// The parts a script falls into, collected as a forward scan finds where each one ends.
class TScriptCuts {
public:
    // A text that starts on `line` of a longer one, after `statements` of its statements.
    TScriptCuts(std::string_view sql, int line, int statements)
        : sql_(sql), beginLine_(line), statementsBefore_(statements), statements_(statements),
          line_(line), fromLine_(line) {}
    // A statement whose first token stands at pos; it starts where the one before it ended.
    void StatementStarts(std::size_t pos);
    // A semicolon that ends at `end` closes the statement in hand, where one is (`content`);
    // the next one starts there.
    void StatementEnds(std::size_t end, bool content);
    int Statements() const { return statements_; }
    // The 1-based line that holds pos; counted on from the call before, so a pos before that
    // one's costs the way back.
    int LineAt(std::size_t pos);
    // The part in hand ends at `end`, runs `runs` times and, where its last statement is a COPY
    // from the client, takes `copy`; the next part starts at `next`. A part without a statement
    // is left out.
    void Cut(std::size_t end, std::size_t next, int runs = 1,
             std::optional<TCopyRows> copy = std::nullopt);
    // After the cut at psql's line "\encoding NAME" at pos: a part that sets the encoding.
    void SetsEncoding(std::size_t pos, std::string encoding);
    // Every part, the last ending with the text.
    std::vector<TScriptPart> Finish();
    // The parts up to `end`, where no part was cut since the first `statements` were counted.
    std::vector<TScriptPart> FinishAt(std::size_t end, int statements);

private:
    std::vector<TSqlStatement> TakeTexts(std::size_t end, int count);

    std::string_view sql_;
    std::vector<TScriptPart> parts_;
    std::size_t begin_ = 0;
    int beginLine_ = 1;
    int statementsBefore_ = 0;
    int statements_ = 0;
    std::size_t counted_ = 0; // lines are counted up to here
    int line_ = 1;
    std::vector<TSqlStatement> texts_; // of the part in hand
    std::size_t from_ = 0;             // where its next statement starts
    int fromLine_ = 1;
};
