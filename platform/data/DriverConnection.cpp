#include "DatabaseError.h"
#include "Driver.h"

#include <algorithm>

void TDriverConnection::BeginCall(int statements) {
    statement_ = 0;
    statements_ = statements;
    cancelRequested_ = false;
}

void TDriverConnection::RequestCancel() {
    cancelRequested_ = true;
    Cancel();
}

// An engine may take as one statement what the layer counted as several (a trigger's body).
void TDriverConnection::AdmitStatement(int number) {
    if (cancelRequested_)
        throw EDatabaseError("The statement was not started: the command was cancelled");
    statement_ = std::min(number, statements_.load());
}
