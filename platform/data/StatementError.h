#pragma once
#include "DatabaseError.h"

#include <string_view>

// What became of the statements before the one that failed, as the engine left them.
enum class TEarlierWork {
    Kept,                    // each was committed as it ran
    KeptUnlessInTransaction, // run one by one in autocommit, unless the text opened a transaction
    InOpenTransaction,       // carried out in a transaction that is still open
    InAbortedTransaction,    // carried out in a transaction the engine has aborted
    RolledBack,              // the engine rolled back their work with the failed transaction
    Undone,                  // a ROLLBACK of the text, the last of them, undid their work
    NoneRan,                 // the engine refused the whole text before running any of it
    Unknown,                 // the connection was lost: the engine ended their transaction unseen
    // Run one by one in autocommit, which a transaction the text opened itself suspends; the
    // connection was lost, so whether such a transaction was open is unknown.
    CommittedUnlessInTransaction,
};

// What the engine says of the session's transaction.
enum class TTransactionState {
    Idle,    // none is open: what ran is committed
    Open,    // one is open
    Aborted, // one is open that the engine has aborted: only its end is taken
    Unknown, // the engine does not say
};

// What the engine's transaction made of the statements before a failed one, by what it said
// before and after the failure.
TEarlierWork EarlierWork(TTransactionState before, TTransactionState after);

// The failure of statement `number` (1-based, counted as the engine ran them) of a text, which
// starts on `line` of it. Where statements came before it, the message gains a last line that
// says which one failed, on which line, and what became of the ones before: the first
// `committed` of them are known committed (the text passed a COMMIT after them), and `rest`
// tells of the others. The engine's code and position stay. Every driver reports a failure
// part-way through a text this way.
EDatabaseError StatementFailure(const EDatabaseError& error, int number, int line,
                                TEarlierWork rest, int committed = 0);

// The failure of a batch of the text, its statements `first` to `last`, starting on `line`,
// where the engine does not tell which of them failed: as StatementFailure, naming the batch,
// of whose statements before the failed one nothing is known.
EDatabaseError BatchFailure(const EDatabaseError& error, int first, int last, int line,
                            TEarlierWork rest, int committed);

// The same when the connection was lost while statement `number` ran: the message also says so,
// and that what became of the failed one is unknown.
EDatabaseError LostConnectionFailure(const EDatabaseError& error, int number, int line,
                                     TEarlierWork rest, int committed);

// The same error with its position moved on by `offset` bytes: placed in a text of which the one
// the engine ran starts there.
EDatabaseError ShiftedBy(const EDatabaseError& error, std::size_t offset);

// The 1-based line on which byte `position` of the text stands.
int LineAt(std::string_view text, std::size_t position);
