/*
 * Fallbacks for drivers without an optional ability: running a batch or ending a transaction
 * raises, while Refuse, Reconnect and OpenSession decline quietly, so the layer carries on without
 * them.
 */
#include "DatabaseError.h"
#include "Driver.h"

long long TDriverConnection::RunBatch(const TBatch& batch, TBatchFacts&) {
    throw EDatabaseError("This driver runs no batches; the layer gave it " +
                         std::to_string(batch.Statements.size()) + " statements as one");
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

std::unique_ptr<TDriverConnection> TDriverConnection::OpenSession(const TCancelSignal&) {
    return nullptr;
}

void TDriverConnection::RequestCancel() {
    // Marked before Cancel, which does nothing between two statements: the mark is then what keeps
    // the call from starting the next one.
    book_.MarkCancelRequested();
    Cancel();
}

void TDriverConnection::RequestDrop() {
    book_.MarkDropRequested();
    Drop();
}
