#include "PostgresStream.h"

#include "PostgresErrors.h"

TPostgresStream::TPostgresStream(PGconn* conn, const std::string& sql, int firstLine,
                                 std::function<void()> copyIn)
    : conn_(conn), text_(sql), firstLine_(firstLine), copyIn_(std::move(copyIn)) {
    if (!PQsendQuery(conn_, sql.c_str()))
        throw EDatabaseError(ConnectionMessage(conn_));
    // Right after sending, this cannot fail; it holds for every statement of the text.
    PQsetSingleRowMode(conn_);
}

TPostgresStream::~TPostgresStream() {
    if (finished_)
        return;
    // A failed cancel request only makes the drain read the rest of the rows.
    if (PGcancel* cancel = PQgetCancel(conn_)) {
        char reason[256];
        PQcancel(cancel, reason, sizeof reason);
        PQfreeCancel(cancel);
    }
    Drain();
}

TPgResult TPostgresStream::Next() {
    if (finished_)
        return nullptr;
    TPgResult result = Pull();
    if (!result) {
        finished_ = true;
        if (PQstatus(conn_) != CONNECTION_OK)
            throw EDatabaseError(ConnectionMessage(conn_));
        return nullptr;
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
        EDatabaseError error = ResultError(result.get(), conn_, text_, firstLine_);
        Drain();
        throw error;
    }
    // Each row of a result set comes alone; a statement's own result closes it.
    done_ += status == PGRES_SINGLE_TUPLE ? 0 : 1;
    return result;
}

// PQgetResult, with the client's part of COPY done: the server would wait for it otherwise.
TPgResult TPostgresStream::Pull() {
    for (;;) {
        TPgResult result(PQgetResult(conn_));
        if (!result)
            return nullptr;
        switch (PQresultStatus(result.get())) {
        case PGRES_COPY_IN:
            if (copyIn_)
                copyIn_();
            else
                PQputCopyEnd(conn_, "this program sends no COPY data");
            break;
        case PGRES_COPY_OUT:
            DiscardCopyData(); // like the rows of a query that is only carried out
            break;
        default:
            return result;
        }
    }
}

void TPostgresStream::DiscardCopyData() {
    char* data = nullptr;
    while (PQgetCopyData(conn_, &data, 0) > 0)
        PQfreemem(data);
}

void TPostgresStream::Drain() {
    while (Pull()) {
    }
    finished_ = true;
}
