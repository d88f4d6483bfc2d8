// The baselines over ODBC: unixODBC's wide API with block fetches into bound column arrays, the
// C types the driver asks for (integers and doubles in binary, text as UTF-16), no layer, no
// model, no conversion to UTF-8.

#include "Cases.h"
#include "Harness.h"
#include "Tables.h"

#include "odbc/OdbcHandles.h"
#include "odbc/OdbcText.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace {
// Rows asked for per SQLFetch, and the length of each column's stretch in the bound arrays.
constexpr SQLULEN kRowsetRows = 256;
// 258 bytes: 128 UTF-16 units of two bytes and a terminator.
constexpr SQLLEN kTextBytes = 2 * (2 * 64 + 1); // the texts of the table are shorter than 64

// SQL_NO_DATA passes as well as success; anything else raises with the name of the step.
void Check(SQLRETURN rc, const char* what) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw std::runtime_error(std::string("ODBC call failed: ") + what);
}

// Members are destroyed in reverse order, so the connection handle goes before its environment, as
// ODBC requires.
struct TConnection {
    TOdbcEnvHandle env;
    TOdbcDbcHandle dbc;
};

TConnection Connect(const std::string& connect) {
    SQLHANDLE env = nullptr, dbc = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "environment");
    // Owned from here on, so a later step that raises still releases it.
    TConnection connection{TOdbcEnvHandle(env), nullptr};
    // ODBC wants the version set before a connection is allocated on the environment.
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "version");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "connection");
    connection.dbc.reset(dbc);
    std::vector<SQLWCHAR> text = ToWide(connect);
    Check(SQLDriverConnectW(dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT),
          "connect");
    return connection;
}

struct TRead {
    long long Rows = 0;
    std::size_t Bytes = 0;
};

// The bench table's eight columns: three integers, two doubles, three texts.
TRead ReadRows(SQLHDBC dbc, long long maxRows, double& took, double& checksum) {
    // The time covers allocating the statement, executing, binding and fetching, but not
    // connecting.
    const double start = Now();
    SQLHANDLE raw = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &raw), "statement");
    const TOdbcStmtHandle statement(raw);
    std::vector<SQLWCHAR> sql = ToWide(kSelectAll);
    Check(SQLExecDirectW(raw, sql.data(), SQL_NTS), "execute");
    SQLULEN fetched = 0;
    Check(
        SQLSetStmtAttr(raw, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsetRows), 0),
        "rowset");
    // The driver stores the row count of each fetch here, as the last block may be shorter than
    // 256.
    Check(SQLSetStmtAttr(raw, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), "fetched");
    // Each array holds its columns one after another, 256 rows apiece. Row 10 of column 4, the
    // second double, is reals[(4 - 3) * 256 + 10], element 266. The arrays must not be resized
    // once bound, since the driver writes straight into them.
    std::vector<std::int64_t> integers(3 * kRowsetRows);
    std::vector<double> reals(2 * kRowsetRows);
    std::vector<char> texts(3 * kRowsetRows * kTextBytes);
    std::vector<SQLLEN> lengths(8 * kRowsetRows);
    // Columns count from 0 here and from 1 in ODBC, hence column + 1 in the binding.
    for (SQLUSMALLINT column = 0; column < 8; ++column) {
        SQLLEN* length = lengths.data() + column * kRowsetRows;
        if (column < 3)
            Check(SQLBindCol(raw, column + 1, SQL_C_SBIGINT, integers.data() + column * kRowsetRows,
                             8, length),
                  "bind");
        else if (column < 5)
            Check(SQLBindCol(raw, column + 1, SQL_C_DOUBLE,
                             reals.data() + (column - 3) * kRowsetRows, 8, length),
                  "bind");
        else
            Check(SQLBindCol(raw, column + 1, SQL_C_WCHAR,
                             texts.data() + (column - 5) * kRowsetRows * kTextBytes, kTextBytes,
                             length),
                  "bind");
    }
    TRead read;
    // The limit is tested before fetching and again for each row: with maxRows 300 the second
    // block adds only 44 rows, though the driver was asked for 256.
    while (read.Rows < maxRows && SQLFetch(raw) != SQL_NO_DATA) {
        for (SQLULEN row = 0; row < fetched && read.Rows < maxRows; ++row, ++read.Rows)
            for (int column = 0; column < 8; ++column) {
                const SQLLEN length = lengths[column * kRowsetRows + row];
                // A NULL adds nothing to the checksum or to the byte count, but its row still
                // counts.
                if (length == SQL_NULL_DATA)
                    continue;
                // Makes the loop touch each value that isn't NULL; a text adds just its first
                // byte.
                checksum += column < 3   ? static_cast<double>(integers[column * kRowsetRows + row])
                            : column < 5 ? reals[(column - 3) * kRowsetRows + row]
                                         : texts[((column - 5) * kRowsetRows + row) * kTextBytes];
                // As the other baselines count them: 8 for a number, a text's UTF-8 length
                // (these texts are ASCII, one byte a unit).
                read.Bytes += column < 5 ? 8 : static_cast<std::size_t>(length) / 2;
            }
    }
    // Read before the statement handle is released, so that release is not timed.
    took = Now() - start;
    return read;
}
} // namespace

void OdbcFirstBlock(TCaseArgs& args) {
    const TConnection connection = Connect(args.Param(0));
    TSamples samples;
    double checksum = 0;
    // Run 0 warms up and isn't sampled: a count of 5 reads six times and keeps five times. The
    // checksum sums over all six.
    for (long long run = 0; run <= args.Number(2); ++run) {
        double took = 0;
        ReadRows(connection.dbc.get(), args.Number(1), took, checksum);
        if (run > 0)
            samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("checksum", checksum);
}

void OdbcScroll(TCaseArgs& args) {
    const TConnection connection = Connect(args.Param(0));
    TSamples samples;
    double checksum = 0;
    TRead read;
    // Every run is sampled here, the first included, while rows and bytes come from the last run.
    for (long long run = 0; run < args.Number(1); ++run) {
        double took = 0;
        // With the largest limit, the read goes on until SQL_NO_DATA.
        read =
            ReadRows(connection.dbc.get(), std::numeric_limits<long long>::max(), took, checksum);
        samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("rows", static_cast<double>(read.Rows));
    Report("value_bytes", static_cast<double>(read.Bytes));
    Report("checksum", checksum);
}
