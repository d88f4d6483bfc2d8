/*
 * Resets the record for each call and stops a cancelled one between statements; untaken messages
 * and the seen transaction state outlast the reset.
 */
#include "CallBook.h"

#include "DatabaseError.h"

void TCallBook::Begin(int statements) {
    statement_ = 0;
    statements_ = statements;
    filePercent_ = -1;
    reconnectAttempt_ = 0;
    cancelRequested_ = false;
    dropRequested_ = false;
}

void TCallBook::Admit(int number) {
    if (cancelRequested_)
        throw EDatabaseError("The statement was not started: the command was cancelled",
                             TFailureKind::Cancelled);
    statement_ = number;
}
