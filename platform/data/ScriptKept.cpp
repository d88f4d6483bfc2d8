#include "ScriptKept.h"

void TScriptKept::Ended(int number, TTransactionState after, bool inBatch) {
    if (after == TTransactionState::Idle && inBatch)
        committed_ = number;
    rest_ = after;
}

void TScriptKept::Settled(int number, TTransactionState after) {
    if (after == TTransactionState::Unknown)
        after = rest_;
    if (after == TTransactionState::Idle)
        committed_ = number;
    rest_ = after;
}

EDatabaseError TScriptKept::Failure(const EDatabaseError& error, int number, int line,
                                    TTransactionState after, bool stopped) const {
    if (after == TTransactionState::Unknown)
        after = rest_;
    TEarlierWork rest = EarlierWork(rest_, after);
    // A transaction that ended with no statement failing in it was committed.
    if (rest == TEarlierWork::RolledBack && stopped)
        rest = TEarlierWork::Kept;
    const bool endedCommitted = rest == TEarlierWork::Kept && rest_ != TTransactionState::Idle;
    return StatementFailure(error, number, line, rest, endedCommitted ? number - 1 : committed_);
}

EDatabaseError TScriptKept::Lost(const EDatabaseError& error, int number, int line) const {
    switch (rest_) {
    case TTransactionState::Idle:
        return LostConnectionFailure(error, number, line, TEarlierWork::Unknown, number - 1);
    case TTransactionState::Unknown:
        return LostConnectionFailure(error, number, line,
                                     TEarlierWork::CommittedUnlessInTransaction, committed_);
    default:
        return LostConnectionFailure(error, number, line, TEarlierWork::Unknown, committed_);
    }
}
