#include "DatabaseError.h"
#include "Driver.h"

void TDriverConnection::BeginCall() {
    statement_ = 0;
    statements_ = 0;
    cancelRequested_ = false;
}

void TDriverConnection::RequestCancel() {
    cancelRequested_ = true;
    Cancel();
}

void TDriverConnection::StatementStarts(int number, int count) {
    if (cancelRequested_)
        throw EDatabaseError("The statement was not started: the command was cancelled");
    statements_ = count;
    statement_ = number;
}
