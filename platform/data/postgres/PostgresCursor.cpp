/*
 * Runs one statement and hands its rows to a result store. The constructor reads up to the first
 * result that carries rows, takes the fields and cell kinds from it and keeps it in pending_;
 * Fetch delivers that one first, then reads on from the stream. HasResult tests pending_, so it
 * has to be asked before the first Fetch empties it.
 */
#include "PostgresCursor.h"

#include "DatabaseError.h"

#include <string_view>

namespace {
// Built-in type OIDs, fixed in the server's catalog.
constexpr Oid kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

TCellKind KindOf(Oid type) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return TCellKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return TCellKind::Real;
    case kBytea:
        return TCellKind::Blob;
    default:
        return TCellKind::Text;
    }
}

bool ReturnsRows(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    // In single-row mode PGRES_TUPLES_OK holds no rows and follows the last one. For an empty
    // result set it comes first, and still describes the columns.
    return status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK;
}
} // namespace

TPostgresCursor::TPostgresCursor(PGconn* conn, std::string sql, int firstLine)
    : sql_(std::move(sql)), stream_(conn, sql_, firstLine) {
    while (!pending_) {
        TPgResult result = stream_.Next();
        // The text ended without a result set: pending_ stays null and the field lists stay empty.
        if (!result)
            return;
        if (ReturnsRows(result.get()))
            pending_ = std::move(result);
    }
    const int columns = PQnfields(pending_.get());
    for (int column = 0; column < columns; ++column) {
        fields_.push_back(TFieldDef{PQfname(pending_.get(), column)});
        kinds_.push_back(KindOf(PQftype(pending_.get(), column)));
    }
    blobs_.resize(kinds_.size());
}

// Returns fewer than maxRows only at the end: 250 rows fetched by 100 come as 100, 100 and 50.
int TPostgresCursor::Fetch(int maxRows, TResultStore& store) {
    int fetched = 0;
    while (fetched < maxRows && !stream_.Finished()) {
        // Moving from pending_ leaves it null, so the next round reads the stream.
        TPgResult row = pending_ ? std::move(pending_) : stream_.Next();
        if (!row || PQresultStatus(row.get()) != PGRES_SINGLE_TUPLE) {
            while (stream_.Next()) { // on to the end of the text, so the connection is free
            }
            break;
        }
        AddRow(row.get(), store);
        ++fetched;
    }
    return fetched;
}

void TPostgresCursor::AddRow(const PGresult* row, TResultStore& store) {
    const int columns = static_cast<int>(kinds_.size());
    // Blobs are decoded before anything is stored, so a failure leaves no half row behind.
    for (int column = 0; column < columns; ++column) {
        if (kinds_[column] != TCellKind::Blob || PQgetisnull(row, 0, column))
            continue;
        TBlob& blob = blobs_[column];
        const auto* text = reinterpret_cast<const unsigned char*>(PQgetvalue(row, 0, column));
        // Decodes the server's text form, so \x4142 becomes two bytes. The size is kept beside
        // them because the value may contain zero bytes.
        blob.bytes.reset(PQunescapeBytea(text, &blob.size));
        if (!blob.bytes)
            throw EDatabaseError("Not enough memory to read the value of column '" +
                                 fields_[column].Name + "'");
    }
    // Adds one cell for each column, in column order. A Blob slot is filled here, as the pass
    // above skipped only nulls and other kinds.
    for (int column = 0; column < columns; ++column) {
        if (PQgetisnull(row, 0, column)) {
            store.AddNull();
        } else if (kinds_[column] == TCellKind::Blob) {
            TBlob& blob = blobs_[column];
            store.Add(TCellKind::Blob,
                      std::string_view(reinterpret_cast<const char*>(blob.bytes.get()), blob.size));
            // Frees a large value now rather than holding it until the next row.
            blob.bytes.reset();
        } else {
            store.Add(kinds_[column],
                      std::string_view(PQgetvalue(row, 0, column),
                                       static_cast<std::size_t>(PQgetlength(row, 0, column))));
        }
    }
}
