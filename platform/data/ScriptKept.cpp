#include "ScriptKept.h"

void TScriptKept::Ended(int number, TTransactionState after, bool committed, bool inBatch) {
    if (committed)
        committed_ = number;
    // A batch's statement that ended a transaction without committing it rolled it back.
    undone_ = inBatch && after == TTransactionState::Idle && rest_ != TTransactionState::Idle &&
              !committed;
    rest_ = after;
}

// Idle once the statements have run: those since the last end were committed with the batch's
// implicit transaction, unless a ROLLBACK ended them.
void TScriptKept::Settled(int number, TTransactionState after) {
    if (after == TTransactionState::Unknown)
        after = rest_;
    if (after == TTransactionState::Idle && !undone_)
        committed_ = number;
    rest_ = after;
}

EDatabaseError TScriptKept::Failure(const EDatabaseError& error, int number, int line,
                                    TTransactionState after, bool stopped) const {
    if (after == TTransactionState::Unknown)
        after = rest_;
    TEarlierWork rest = undone_ ? TEarlierWork::Undone : EarlierWork(rest_, after);
    // A transaction that ended with no statement failing in it was committed.
    if (rest == TEarlierWork::RolledBack && stopped)
        rest = TEarlierWork::Kept;
    const bool endedCommitted = rest == TEarlierWork::Kept && rest_ != TTransactionState::Idle;
    return StatementFailure(error, number, line, rest, endedCommitted ? number - 1 : committed_);
}

EDatabaseError TScriptKept::BatchFailure(const EDatabaseError& error, int first, int last,
                                         int line) const {
    return ::BatchFailure(error, first, last, line,
                          undone_ ? TEarlierWork::Undone : EarlierWork(rest_, rest_), committed_);
}

EDatabaseError TScriptKept::Lost(const EDatabaseError& error, int number, int line) const {
    switch (rest_) {
    case TTransactionState::Idle:
        return LostConnectionFailure(error, number, line, TEarlierWork::Unknown,
                                     undone_ ? committed_ : number - 1);
    case TTransactionState::Unknown:
        return LostConnectionFailure(error, number, line,
                                     TEarlierWork::CommittedUnlessInTransaction, committed_);
    default:
        return LostConnectionFailure(error, number, line, TEarlierWork::Unknown, committed_);
    }
}
