#include "TransactionWords.h"

#include "SqlKeywords.h"
#include "SqlLexer.h"

#include <string>
#include <vector>

namespace {
// The statement's words up to its end, upper-cased by IsWord when compared.
std::vector<std::string_view> Words(std::string_view text, const TSqlDialect& dialect) {
    std::vector<std::string_view> words;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (token.Kind == TSqlTokenKind::Word)
            words.push_back(text.substr(token.Begin, token.End - token.Begin));
    return words;
}
} // namespace

TTransactionWord TransactionWord(std::string_view statement, const TSqlDialect& dialect) {
    const std::vector<std::string_view> words = Words(statement, dialect);
    if (words.empty())
        return TTransactionWord::None;
    const std::string_view first = words[0];
    const bool second = words.size() > 1;
    if ((IsWord(first, "BEGIN") && !(second && IsWord(words[1], "NOT"))) ||
        (IsWord(first, "START") && second && IsWord(words[1], "TRANSACTION")))
        return TTransactionWord::Opens;
    if (IsWord(first, "COMMIT") || IsWord(first, "END") ||
        (IsWord(first, "ROLLBACK") && !(second && IsWord(words[1], "TO")) &&
         !(words.size() > 2 && IsWord(words[2], "TO"))))
        return TTransactionWord::Ends;
    if (IsWord(first, "SET"))
        for (const std::string_view word : words)
            if (IsWord(word, "AUTOCOMMIT"))
                return TTransactionWord::SetsAutocommit;
    return TTransactionWord::None;
}
