#include "DatabaseError.h"
#include "Driver.h"

#include <algorithm>

void TDriverConnection::BeginCall(int statements) {
    statement_ = 0;
    statements_ = statements;
    filePercent_ = -1;
    reconnectAttempt_ = 0;
    cancelRequested_ = false;
    dropRequested_ = false;
    part_ = {0, 1, 0, statements};
    committedBefore_ = 0;
}

void TDriverConnection::BeginPart(const TScriptPart& part, int committed) {
    part_ = {part.Begin, part.Line, part.StatementsBefore, part.Statements};
    committedBefore_ = committed;
}

long long TDriverConnection::RunBatch(const std::string&, const std::vector<TSqlStatement>&,
                                      const TCopyData* copy) {
    throw EDatabaseError("Line " + std::to_string(copy ? copy->Line : part_.Line) +
                         " starts the data of a COPY … FROM STDIN, which only a PostgreSQL alias "
                         "takes from the text");
}

void TDriverConnection::Refuse(const TStatementText&, bool) const {}

void TDriverConnection::Commit() {
    throw EDatabaseError("This connection's driver cannot commit its transaction; run COMMIT");
}

void TDriverConnection::Rollback() {
    throw EDatabaseError("This connection's driver cannot roll back its transaction; run "
                         "ROLLBACK");
}

bool TDriverConnection::Reconnect(const TCancelSignal&) {
    return false;
}

void TDriverConnection::RequestCancel() {
    cancelRequested_ = true;
    Cancel();
}

void TDriverConnection::RequestDrop() {
    cancelRequested_ = true;
    dropRequested_ = true;
    Drop();
}

// An engine may take as one statement what the layer counted as several (a trigger's body).
void TDriverConnection::AdmitStatement(int number) {
    if (cancelRequested_)
        throw EDatabaseError("The statement was not started: the command was cancelled");
    statement_ = part_.StatementsBefore + std::min(number, part_.Statements);
}

void TDriverConnection::ReportCommitted(int count) {
    committedBefore_ = std::max(committedBefore_, part_.StatementsBefore + count);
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
