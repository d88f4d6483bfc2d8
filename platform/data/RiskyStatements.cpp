#include "RiskyStatements.h"

#include "SqlKeywords.h"
#include "SqlLexer.h"
#include "SqlScan.h"

#include <algorithm>
#include <initializer_list>

namespace {
// The words outside parentheses, where a statement's verb and its own WHERE stand.
std::vector<std::string_view> TopWords(std::string_view text, const TSqlDialect& dialect) {
    std::vector<std::string_view> words;
    int depth = 0;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        const std::string_view spelled = text.substr(token.Begin, token.End - token.Begin);
        if (token.Kind == TSqlTokenKind::Other && (spelled == "(" || spelled == ")"))
            depth += spelled == "(" ? 1 : -1;
        else if (token.Kind == TSqlTokenKind::Word && depth == 0)
            words.push_back(spelled);
    }
    return words;
}

bool IsAny(std::string_view word, std::initializer_list<std::string_view> capitals) {
    return std::any_of(capitals.begin(), capitals.end(),
                       [word](std::string_view one) { return IsWord(word, one); });
}

bool Risky(const std::vector<std::string_view>& words) {
    auto verb = words.begin();
    if (verb != words.end() && IsWord(*verb, "WITH"))
        verb = std::find_if(verb, words.end(), [](std::string_view word) {
            return IsAny(word, {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE"});
        });
    if (verb == words.end())
        return false;
    if (IsAny(*verb, {"DROP", "TRUNCATE"}))
        return true;
    return IsAny(*verb, {"UPDATE", "DELETE"}) &&
           std::none_of(verb, words.end(),
                        [](std::string_view word) { return IsWord(word, "WHERE"); });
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
            if (Risky(TopWords(text, dialect)))
                risky.push_back({part.Line + statement.Line - 1, FirstLine(text)});
        }
    }
    return risky;
}
