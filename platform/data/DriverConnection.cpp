#include "DatabaseError.h"
#include "Driver.h"

long long TDriverConnection::RunBatch(const TBatch& batch, TBatchFacts&) {
    throw EDatabaseError("This driver runs no batches; the layer gave it " +
                         std::to_string(batch.Statements.size()) + " statements as one");
}

void TDriverConnection::Refuse(const TStatementText&, bool) const {}

bool TDriverConnection::Reconnect(const TCancelSignal&) {
    return false;
}

void TDriverConnection::RequestCancel() {
    book_.MarkCancelRequested();
    Cancel();
}

void TDriverConnection::RequestDrop() {
    book_.MarkDropRequested();
    Drop();
}
