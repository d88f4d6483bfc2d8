/*
 * Sorts one statement by what it does to the transaction, judging by its words alone and without
 * asking a server. The text is lexed in the given dialect, and the first word, at times with the
 * second or third, picks the case; CHAIN, NO and AUTOCOMMIT count wherever they stand. What
 * matches no case gives None.
 */
#include "TransactionWords.h"

#include "SqlKeywords.h"
#include "SqlLexer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The statement's words up to its end, upper-cased by IsWord when compared.
std::vector<std::string_view> Words(std::string_view text, const TSqlDialect& dialect) {
    // The views point into text, which must outlive them.
    std::vector<std::string_view> words;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (token.Kind == TSqlTokenKind::Word)
            words.push_back(text.substr(token.Begin, token.End - token.Begin));
    return words;
}

bool Has(const std::vector<std::string_view>& words, const char* word) {
    return std::any_of(words.begin(), words.end(),
                       [word](std::string_view each) { return IsWord(each, word); });
}

// AND CHAIN, not AND NO CHAIN.
bool Chained(const std::vector<std::string_view>& words) {
    return Has(words, "CHAIN") && !Has(words, "NO");
}

// XA START, XA BEGIN, XA COMMIT, XA ROLLBACK; the other XA steps leave the branch as it is.
TTransactionWord XaWord(std::string_view second) {
    if (IsWord(second, "START") || IsWord(second, "BEGIN"))
        return TTransactionWord::Opens;
    if (IsWord(second, "COMMIT"))
        return TTransactionWord::Commits;
    return IsWord(second, "ROLLBACK") ? TTransactionWord::RollsBack : TTransactionWord::None;
}
} // namespace

TTransactionWord TransactionWord(std::string_view statement, const TSqlDialect& dialect) {
    const std::vector<std::string_view> words = Words(statement, dialect);
    if (words.empty())
        return TTransactionWord::None;
    const std::string_view first = words[0];
    const bool second = words.size() > 1;
    // BEGIN NOT ATOMIC fails this test and the later ones too, so it ends as None.
    if ((IsWord(first, "BEGIN") && !(second && IsWord(words[1], "NOT"))) ||
        (IsWord(first, "START") && second && IsWord(words[1], "TRANSACTION")) ||
        IsWord(first, "SAVEPOINT"))
        return TTransactionWord::Opens;
    if (IsWord(first, "XA") && second)
        return XaWord(words[1]);
    if (IsWord(first, "COMMIT") || IsWord(first, "END"))
        return Chained(words) ? TTransactionWord::Chains : TTransactionWord::Commits;
    // ROLLBACK TO a has TO as its second word, ROLLBACK WORK TO a as its third; both leave the
    // transaction open and give None. A chained rollback gives Opens: nothing was kept, and a new
    // transaction is open.
    if (IsWord(first, "ROLLBACK") && !(second && IsWord(words[1], "TO")) &&
        !(words.size() > 2 && IsWord(words[2], "TO")))
        return Chained(words) ? TTransactionWord::Opens : TTransactionWord::RollsBack;
    if ((IsWord(first, "SET") && Has(words, "AUTOCOMMIT")) || IsWord(first, "CALL") ||
        IsWord(first, "EXECUTE") || IsWord(first, "EXEC"))
        return TTransactionWord::Unknowable;
    return TTransactionWord::None;
}
