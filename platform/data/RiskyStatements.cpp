#include "RiskyStatements.h"

#include "SqlKeywords.h"
#include "SqlLexer.h"
#include "SqlScan.h"

#include <algorithm>
#include <initializer_list>

namespace {
// The words of a statement by parentheses: the first group holds those outside any, where the
// statement's verb and its own WHERE stand; each other group those directly inside one pair.
struct TWordGroup {
    int Depth;
    std::vector<std::string_view> Words;
};

std::vector<TWordGroup> WordGroups(std::string_view text, const TSqlDialect& dialect) {
    std::vector<TWordGroup> groups{{0, {}}};
    std::vector<std::size_t> open{0};
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        const std::string_view spelled = text.substr(token.Begin, token.End - token.Begin);
        if (token.Kind == TSqlTokenKind::Other && spelled == "(") {
            groups.push_back({static_cast<int>(open.size()), {}});
            open.push_back(groups.size() - 1);
        } else if (token.Kind == TSqlTokenKind::Other && spelled == ")") {
            if (open.size() > 1)
                open.pop_back();
        } else if (token.Kind == TSqlTokenKind::Word) {
            groups[open.back()].Words.push_back(spelled);
        }
    }
    return groups;
}

bool IsAny(std::string_view word, std::initializer_list<std::string_view> capitals) {
    return std::any_of(capitals.begin(), capitals.end(),
                       [word](std::string_view one) { return IsWord(word, one); });
}

using TWords = std::vector<std::string_view>::const_iterator;

bool HasAny(TWords begin, TWords end, std::initializer_list<std::string_view> capitals) {
    return std::any_of(begin, end,
                       [capitals](std::string_view word) { return IsAny(word, capitals); });
}

// The words from the verb on: a WITH's own query (its bodies are looked at apart), and what
// EXPLAIN ANALYZE runs.
TWords Verb(TWords verb, TWords end, bool analyzed) {
    if (verb != end && IsWord(*verb, "WITH"))
        return std::find_if(verb, end, [](std::string_view word) {
            return IsAny(word, {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE"});
        });
    if (verb != end && IsWord(*verb, "EXPLAIN")) {
        verb = std::find_if(verb + 1, end, [](std::string_view word) {
            return !IsAny(word, {"ANALYZE", "ANALYSE", "VERBOSE"});
        });
        return analyzed ? verb : end;
    }
    return verb;
}

// DO runs a body whose changes cannot be read from outside it; ALTER … DROP takes a column or
// a constraint with its data; a MERGE that updates or deletes does so to every row it matches.
bool RiskyWords(TWords verb, TWords end) {
    if (verb == end)
        return false;
    if (IsAny(*verb, {"DROP", "TRUNCATE", "DO"}))
        return true;
    if (IsWord(*verb, "ALTER"))
        return HasAny(verb, end, {"DROP"});
    if (IsWord(*verb, "MERGE"))
        return std::any_of(verb, end, [](std::string_view word) {
            return IsAny(word, {"UPDATE", "DELETE"});
        });
    return IsAny(*verb, {"UPDATE", "DELETE"}) && !HasAny(verb, end, {"WHERE"});
}

bool Risky(const std::vector<TWordGroup>& groups) {
    const std::vector<std::string_view>& top = groups.front().Words;
    const bool analyzed =
        !top.empty() && IsWord(top.front(), "EXPLAIN") &&
        std::any_of(groups.begin(), groups.end(), [](const TWordGroup& group) {
            return group.Depth <= 1 &&
                   HasAny(group.Words.begin(), group.Words.end(), {"ANALYZE", "ANALYSE"});
        });
    if (RiskyWords(Verb(top.begin(), top.end(), analyzed), top.end()))
        return true;
    // A WITH's bodies that change rows: DELETE FROM t RETURNING * in parentheses.
    if (top.empty() || !IsWord(top.front(), "WITH"))
        return false;
    return std::any_of(groups.begin() + 1, groups.end(), [](const TWordGroup& group) {
        return group.Depth == 1 && !group.Words.empty() &&
               IsAny(group.Words.front(), {"UPDATE", "DELETE"}) &&
               RiskyWords(group.Words.begin(), group.Words.end());
    });
}

std::string FirstLine(std::string_view text) {
    return std::string(text.substr(0, text.find('\n')));
}
} // namespace

std::vector<TRiskyStatement> RiskyStatements(std::string_view sql, const TSqlDialect& dialect) {
    std::vector<TRiskyStatement> risky;
    for (const TScriptPart& part : ScanSql(sql, dialect).Parts) {
        const std::string_view partText = sql.substr(part.Begin, part.End - part.Begin);
        for (const TSqlStatement& statement : part.Texts) {
            const std::size_t start = StatementStart(partText, statement.Begin, dialect);
            const std::string_view text =
                partText.substr(start, statement.End - std::min(start, statement.End));
            if (Risky(WordGroups(text, dialect)))
                risky.push_back({part.Line + statement.Line - 1, FirstLine(text)});
        }
    }
    return risky;
}
