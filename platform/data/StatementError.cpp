/*
 * Turns a driver's error into one that also tells which statement of a longer text failed and what
 * became of those before it. The failure functions take a 1-based statement number, so number - 1
 * statements came before, and WhatBecameOf words their outcome from that count, the number known
 * committed and a TEarlierWork. Placed or BatchFailure then puts the sentence between the error's
 * body and trailer, and OnLineOf sets the line last. EarlierWork derives the outcome from the
 * transaction's state before and after the failure. Nothing is stored between calls.
 */
#include "StatementError.h"

#include <algorithm>

namespace {
std::string Before(int count) {
    return count == 1 ? "the statement before it"
                      : "the " + std::to_string(count) + " statements before it";
}

// The first or the last `count` statements before the failed one.
std::string Part(const std::string& end, int count) {
    return "the " + end + (count == 1 ? " one" : " " + std::to_string(count));
}

std::string Were(const std::string& subject, int count) {
    return subject + (count == 1 ? " was" : " were");
}

std::string Their(int count) {
    return count == 1 ? "its" : "their";
}

// What became of the statements that `subject` names, `count` of them.
std::string Fate(const std::string& subject, int count, TEarlierWork rest) {
    // The count must be that of the statements the subject names: it picks the verb here and the
    // pronouns below.
    const std::string were = Were(subject, count);
    switch (rest) {
    case TEarlierWork::Kept:
        return were + " carried out";
    case TEarlierWork::KeptUnlessInTransaction:
        return were + " carried out, and committed as " + (count == 1 ? "it" : "they") +
               " ran unless the text opened a transaction itself";
    case TEarlierWork::InOpenTransaction:
        return were + " carried out in a transaction that is still open: COMMIT keeps " +
               Their(count) + " work, ROLLBACK undoes it";
    case TEarlierWork::InAbortedTransaction:
        return were + " carried out in a transaction that the engine has aborted: ROLLBACK ends it";
    case TEarlierWork::RolledBack:
        return were + " carried out, but the engine rolled back " + Their(count) +
               " work with the failed transaction";
    case TEarlierWork::Undone:
        return were + " carried out up to a ROLLBACK, which undid " + Their(count) + " work";
    case TEarlierWork::NoneRan:
        return "the engine ran none of the text";
    case TEarlierWork::Unknown:
        // "It" is the failed statement, which the sentence built by Placed has already named.
        return "what became of it and of " + subject + " is unknown";
    case TEarlierWork::CommittedUnlessInTransaction:
        // Recurses once only, as it passes another outcome, and adds what the lost connection
        // leaves open.
        return Fate(subject, count, TEarlierWork::KeptUnlessInTransaction) +
               "; what became of it and of such a transaction is unknown";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// The first `committed` of the `count` statements before the failed one are known committed.
std::string WhatBecameOf(int count, int committed, TEarlierWork rest) {
    if (committed <= 0)
        return Fate(Before(count), count, rest);
    // No statement is left for the outcome to describe, so only Unknown still adds something,
    // about the failed statement itself.
    if (committed >= count)
        return Were(Before(count), count) + " committed" +
               (rest == TEarlierWork::Unknown ? "; what became of it is unknown" : "");
    // With count 5 and committed 3 this is "the last 2", after "the first 3 were committed".
    // NoneRan is worded apart below, because Fate would say that none of the text ran, against the
    // commits just named.
    const std::string last = Part("last", count - committed);
    return "of the " + std::to_string(count) + " statements before it, " +
           Were(Part("first", committed), committed) + " committed; " +
           (rest == TEarlierWork::NoneRan ? "the engine ran none of " + last
                                          : Fate(last, count - committed, rest));
}

// The layer's line goes before the driver's last one, which stays last.
EDatabaseError Placed(const EDatabaseError& error, int number, int line, const std::string& what) {
    // The constructor takes only message, code and position, so kind and line are copied over
    // separately.
    return EDatabaseError(error.Body() + "\nStatement " + std::to_string(number) + ", on line " +
                              std::to_string(line) + ", failed; " + what + error.Trailer(),
                          error.EngineCode(), error.Position())
        .OfKind(error.Kind())
        .OnLine(error.Line());
}

// A driver that named a line of its own (a COPY's data row) keeps it.
EDatabaseError OnLineOf(const EDatabaseError& error, int line) {
    return error.OnLine(error.Line() > 0 ? error.Line() : line);
}
} // namespace

TEarlierWork EarlierWork(TTransactionState before, TTransactionState after) {
    switch (after) {
    case TTransactionState::Aborted:
        return TEarlierWork::InAbortedTransaction;
    case TTransactionState::Open:
        return TEarlierWork::InOpenTransaction;
    case TTransactionState::Idle:
        // The only case that needs the earlier state: idle both times means no transaction held
        // the work, while one that has since gone took the work with it.
        return before == TTransactionState::Idle ? TEarlierWork::Kept : TEarlierWork::RolledBack;
    case TTransactionState::Unknown:
        break;
    }
    return TEarlierWork::KeptUnlessInTransaction;
}

EDatabaseError StatementFailure(const EDatabaseError& error, int number, int line,
                                TEarlierWork rest, int committed) {
    // A first statement has nothing before it, so its message stays as it was and only the line
    // may be added.
    return OnLineOf(number <= 1
                        ? error
                        : Placed(error, number, line, WhatBecameOf(number - 1, committed, rest)),
                    line);
}

EDatabaseError BatchFailure(const EDatabaseError& error, int first, int last, int line,
                            TEarlierWork rest, int committed) {
    // Empty for a batch that opens the text; the message still gains its line, as the batch's own
    // statements need explaining.
    const std::string before = first > 1 ? WhatBecameOf(first - 1, committed, rest) + "; " : "";
    return OnLineOf(
        EDatabaseError(error.Body() + "\nThe batch of statements " + std::to_string(first) +
                           " to " + std::to_string(last) + ", from line " + std::to_string(line) +
                           ", failed at a statement the engine does not name; " + before +
                           "what became of the batch's statements before that one "
                           "is unknown" +
                           error.Trailer(),
                       error.EngineCode(), error.Position())
            .OfKind(error.Kind())
            .OnLine(error.Line()),
        line);
}

EDatabaseError LostConnectionFailure(const EDatabaseError& error, int number, int line,
                                     TEarlierWork rest, int committed) {
    return OnLineOf(number <= 1 ? error
                                : Placed(error, number, line,
                                         "the connection to the database was lost: " +
                                             WhatBecameOf(number - 1, committed, rest)),
                    line);
}

EDatabaseError ShiftedBy(const EDatabaseError& error, std::size_t offset) {
    const std::size_t position = error.Position();
    // npos means the error has no position, and adding to it would wrap round to a false one.
    // Otherwise offset 40 and position 5 give 45.
    return position == std::string_view::npos ? error : error.AtPosition(offset + position);
}

int LineAt(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}
