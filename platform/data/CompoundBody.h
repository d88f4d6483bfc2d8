#pragma once
#include "SqlDialect.h"
#include "SqlLexer.h"

#include <string_view>

// Whether a statement is inside a compound body, whose semicolons end none of it: the BEGIN …
// END of a trigger, function, procedure or event being created (with CASE … END inside), and
// where the dialect has control blocks, IF, LOOP, REPEAT and WHILE … END IF and the rest, and a
// BEGIN NOT ATOMIC block of its own. Fed the content tokens of one statement in order, it reads
// the words as the engines' own shells do, without the grammar.
class TCompoundBody {
public:
    explicit TCompoundBody(const TSqlDialect& dialect) : dialect_(&dialect) {}
    void Take(const TSqlToken& token, std::string_view text);
    void TakeSemicolon() { atStatement_ = true; }
    bool Open() const { return depth_ > 0; }
    void StatementEnds() { *this = TCompoundBody(*dialect_); }

private:
    enum class THeading { First, Creating, Definer, LeadingBegin, Body, Plain };
    void ReadHeading(std::string_view word);
    void ReadBody(const TSqlToken& token, std::string_view text);

    const TSqlDialect* dialect_;
    THeading heading_ = THeading::First;
    int headingTokens_ = 0;
    int depth_ = 0;
    bool atStatement_ = false; // the next word starts a statement of the body
    bool label_ = false;       // a word that starts a statement: a label if ':' follows
    bool afterEnd_ = false;    // the word before was END: IF in END IF closes, opens nothing
};
