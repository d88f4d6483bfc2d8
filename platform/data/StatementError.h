#pragma once
#include "DatabaseError.h"

#include <string_view>

// What became of the statements before the one that failed, as the engine left them.
enum class TEarlierWork {
    Kept,                 // each was committed as it ran
    InOpenTransaction,    // carried out in a transaction that is still open
    InAbortedTransaction, // carried out in a transaction the engine has aborted
    RolledBack,           // the engine rolled back their work with the failed transaction
    NoneRan,              // the engine refused the whole text before running any of it
};

// The failure of statement `number` (1-based, counted as the engine ran them) of a text, which
// starts on `line` of it. Where statements came before it, the message gains a last line that
// says which one failed, on which line, and what became of the ones before; the engine's code
// and position stay. Every driver reports a failure part-way through a text this way.
EDatabaseError StatementFailure(const EDatabaseError& error, int number, int line,
                                TEarlierWork earlier);

// The failure of statement `number` when the connection was lost while it ran: the engine's
// transaction then ended unseen, so the message says what is known, that the first `committed`
// statements before it were committed (the engine committed each as it ran, or the text passed
// a COMMIT after them), and that what became of the rest and of the failed one is unknown.
EDatabaseError LostConnectionFailure(const EDatabaseError& error, int number, int line,
                                     int committed);

// The 1-based line on which byte `position` of the text stands.
int LineAt(std::string_view text, std::size_t position);
