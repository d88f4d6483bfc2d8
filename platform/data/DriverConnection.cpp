#include "DatabaseError.h"
#include "Driver.h"

#include <algorithm>

void TDriverConnection::BeginCall(int statements) {
    statement_ = 0;
    statements_ = statements;
    filePercent_ = -1;
    cancelRequested_ = false;
    BeginPart({0, 0, 1, 0, statements}, 0);
}

void TDriverConnection::BeginPart(const TScriptPart& part, int committed) {
    part_ = part;
    committedBefore_ = committed;
}

long long TDriverConnection::ExecuteCopy(const std::string&, const TCopyData& data) {
    throw EDatabaseError("Line " + std::to_string(data.Line) +
                         " starts the data of a COPY … FROM STDIN, which only a PostgreSQL alias "
                         "takes from the text");
}

bool TDriverConnection::Reconnect(const TCancelSignal&) {
    return false;
}

void TDriverConnection::RequestCancel() {
    cancelRequested_ = true;
    Cancel();
}

// An engine may take as one statement what the layer counted as several (a trigger's body).
void TDriverConnection::AdmitStatement(int number) {
    if (cancelRequested_)
        throw EDatabaseError("The statement was not started: the command was cancelled");
    statement_ = part_.StatementsBefore + std::min(number, part_.Statements);
}

// A COMMIT in the part commits the parts before it too; else what they left committed holds.
int TDriverConnection::KnownCommitted(int committed) const {
    return committed > 0 ? part_.StatementsBefore + committed : committedBefore_;
}

EDatabaseError TDriverConnection::Failure(const EDatabaseError& error, int number, int line,
                                          TEarlierWork rest, int committed) const {
    return StatementFailure(ShiftedBy(error, part_.Begin), part_.StatementsBefore + number,
                            part_.Line - 1 + line, rest, KnownCommitted(committed));
}

EDatabaseError TDriverConnection::LostFailure(const EDatabaseError& error, int number, int line,
                                              TEarlierWork rest, int committed) const {
    return LostConnectionFailure(ShiftedBy(error, part_.Begin), part_.StatementsBefore + number,
                                 part_.Line - 1 + line, rest, KnownCommitted(committed));
}
