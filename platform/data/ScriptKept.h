#pragma once
#include "DatabaseError.h"
#include "StatementError.h"

// What the engine kept of the statements a text has run so far, as the runner saw them end and
// the engine told of its transaction: the one account of it, from which a failure says what
// became of the statements before it. Statements are numbered in the whole text, from 1.
class TScriptKept {
public:
    // Statement `number` ended, leaving the transaction `after` (Unknown: the engine does not
    // tell and the text may have opened one); `committed`: it ended one the engine committed.
    // In a batch, Idle after a statement that ended one without committing it is a ROLLBACK; a
    // statement run alone and left Idle was committed as it ran, which a failure tells as
    // "carried out".
    void Ended(int number, TTransactionState after, bool committed, bool inBatch);
    // The statements up to `number` have run, and the engine says `after` of its transaction
    // now (Unknown: it does not tell, and what the statements left holds).
    void Settled(int number, TTransactionState after);
    // The failure of statement `number`, on `line` of the whole text, the connection alive and
    // the engine saying `after` of its transaction; `stopped`: the layer stopped the text
    // before the statement, which the engine never failed.
    EDatabaseError Failure(const EDatabaseError& error, int number, int line,
                           TTransactionState after, bool stopped) const;
    // The failure of a batch, statements `first` to `last` starting on `line`, where the engine
    // does not tell which of them failed.
    EDatabaseError BatchFailure(const EDatabaseError& error, int first, int last, int line) const;
    // The same where the connection was lost: the engine ended an open transaction unseen.
    EDatabaseError Lost(const EDatabaseError& error, int number, int line) const;

private:
    int committed_ = 0; // the first ones are committed
    // How those after them ran: Idle, each committed as it ran; Open or Aborted, in a
    // transaction still open; Unknown, the engine does not say.
    TTransactionState rest_ = TTransactionState::Idle;
    // The last of them was a ROLLBACK of a batch, which undid the work of those before it.
    bool undone_ = false;
};
