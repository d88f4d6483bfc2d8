// The baselines on MariaDB: Connector/C streaming the rows (mysql_use_result), no layer, no
// model; every value's bytes touched as the server sends them.

#include "Cases.h"
#include "Harness.h"
#include "Tables.h"

#include "mariadb/MariaDbHandles.h"

#include <limits>
#include <sstream>
#include <stdexcept>

namespace {
// "port database"; the user is bench, its password comes from MYSQL_PWD, as the library reads it.
TMysqlHandle Connect(const std::string& source) {
    std::istringstream words(source);
    unsigned int port = 0;
    std::string database;
    words >> port >> database;
    TMysqlHandle mysql(mysql_init(nullptr));
    if (!mysql_real_connect(mysql.get(), "127.0.0.1", "bench", nullptr, database.c_str(), port,
                            nullptr, 0))
        throw std::runtime_error(mysql_error(mysql.get()));
    return mysql;
}

struct TRead {
    long long Rows = 0;
    std::size_t Bytes = 0;
};

// Sends the statement and reads every value of at most maxRows rows; a result left unread is
// read off after the clock has stopped.
TRead StreamAndRead(MYSQL* mysql, long long maxRows, double& took, double& checksum) {
    const double start = Now();
    if (mysql_real_query(mysql, kSelectAll.data(), kSelectAll.size()) != 0)
        throw std::runtime_error(mysql_error(mysql));
    TMysqlResult result(mysql_use_result(mysql));
    if (!result)
        throw std::runtime_error(mysql_error(mysql));
    const unsigned int columns = mysql_num_fields(result.get());
    TRead read;
    while (read.Rows < maxRows) {
        const MYSQL_ROW row = mysql_fetch_row(result.get());
        if (!row)
            break;
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        for (unsigned int column = 0; column < columns; ++column) {
            if (!row[column])
                continue;
            checksum += row[column][0];
            read.Bytes += lengths[column];
        }
        ++read.Rows;
    }
    took = Now() - start;
    if (mysql_errno(mysql) != 0)
        throw std::runtime_error(mysql_error(mysql));
    result.reset();
    return read;
}
} // namespace

// Send, then read the rows of the grid's first block.
void MariaDbFirstBlock(TCaseArgs& args) {
    const TMysqlHandle mysql = Connect(args.Param(0));
    TSamples samples;
    double checksum = 0;
    for (long long run = 0; run <= args.Number(2); ++run) {
        double took = 0;
        StreamAndRead(mysql.get(), args.Number(1), took, checksum);
        if (run > 0)
            samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("checksum", checksum);
}

// Send, then read every row to the end.
void MariaDbScroll(TCaseArgs& args) {
    const TMysqlHandle mysql = Connect(args.Param(0));
    TSamples samples;
    double checksum = 0;
    TRead read;
    for (long long run = 0; run < args.Number(1); ++run) {
        double took = 0;
        read = StreamAndRead(mysql.get(), std::numeric_limits<long long>::max(), took, checksum);
        samples.Add(took);
    }
    Report("seconds", samples.Median());
    Report("rows", static_cast<double>(read.Rows));
    Report("value_bytes", static_cast<double>(read.Bytes));
    Report("checksum", checksum);
}
