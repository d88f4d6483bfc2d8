#pragma once
#include "Driver.h"
#include "PostgresStream.h"

#include <memory>
#include <vector>

// The result set of one statement, streamed row by row as rows are fetched, so client memory
// stays flat on a huge result. Opening waits for the first row (or the empty result) to learn
// the fields; closing before the end cancels the rest. Lives no longer than its connection.
class TPostgresCursor : public TCursor {
public:
    // Carries the statement out up to its first row. The statement starts on line firstLine of
    // the user's text.
    TPostgresCursor(PGconn* conn, std::string sql, int firstLine);
    // False when the statement returned no result set.
    bool HasResult() const { return pending_ != nullptr; }
    const std::vector<TFieldDef>& Fields() const override { return fields_; }
    int Fetch(int maxRows, TResultStore& store) override;

private:
    struct TPgFree {
        void operator()(unsigned char* bytes) const { PQfreemem(bytes); }
    };
    struct TBlob {
        std::unique_ptr<unsigned char, TPgFree> bytes;
        std::size_t size = 0;
    };

    void AddRow(const PGresult* row, TResultStore& store);

    std::string sql_; // the stream's errors point into it
    TPostgresStream stream_;
    TPgResult pending_; // the first row, read on opening
    std::vector<TFieldDef> fields_;
    std::vector<TCellKind> kinds_;
    std::vector<TBlob> blobs_; // one row's decoded bytea values
};
