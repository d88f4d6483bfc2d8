/*
 * Makes the benchmark's inputs: three functions write files, two only return SQL text for the
 * caller to run. Each file maker returns at once when its path exists; otherwise it fills the
 * Partial name and renames last, an order the existence test relies on. A kept file is not
 * compared with the size asked for, so a new size or formula needs another path or the old file
 * deleted. The column formulas stand in three SQL dialects and must change together.
 */
#include "Tables.h"

#include <fstream>
#include <sqlite3.h>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// Stops at the first statement that fails. SQLite allocates the message, so it is copied before
// being freed.
void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error("making the benchmark table: " + text);
    }
}

// Appends to the whole name: bench.db gives bench.db.partial in the same directory.
fs::path Partial(const fs::path& path) {
    return fs::path(path) += ".partial";
}
} // namespace

// The recursive query counts g up from 1 until LIMIT ends it; rows must not be negative, which
// SQLite takes as no limit.
void EnsureSqliteTable(const fs::path& path, long long rows) {
    if (fs::exists(path))
        return;
    fs::create_directories(path.parent_path());
    // A leftover partial file may already hold the table, and CREATE TABLE would then fail.
    fs::remove(Partial(path));
    sqlite3* db = nullptr;
    if (sqlite3_open(Partial(path).c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create " + Partial(path).string());
    try {
        // No journal, no syncing: a broken fill is thrown away by its name anyway.
        Exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                 "CREATE TABLE bench(id INTEGER PRIMARY KEY, qty INTEGER, code INTEGER,"
                 " price REAL, ratio REAL, name TEXT, tag TEXT, note TEXT);"
                 "BEGIN;"
                 "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s LIMIT " +
                     std::to_string(rows) +
                     ") INSERT INTO bench SELECT g, (g * 7919) % 100000,"
                     " (g * 2654435761) % 1000000007, ((g * 48271) % 1000000) / 100.0,"
                     " ((g * 69069) % 1000003) / 1000003.0, 'item ' || g,"
                     " printf('%x', (g * 40503) % 16777216),"
                     " 'note ' || ((g * 31) % 1000) || ' for row ' || g FROM s;"
                     "COMMIT;");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    fs::rename(Partial(path), path);
}

// Row 1 gets qty 7919, code 654435747, price 482.71 and tag 9e37. The bigint start keeps the
// products in 64 bits: with a plain integer g, g * 69069 would overflow at row 31092. VACUUM
// cannot run inside a transaction, so the text must not be sent as one.
std::string PostgresTableSql(const std::string& table, long long rows) {
    return "CREATE UNLOGGED TABLE " + table +
           "(id bigint PRIMARY KEY, qty bigint, code bigint, price float8, ratio float8,"
           " name text, tag text, note text);"
           "INSERT INTO " +
           table +
           " SELECT g, (g * 7919) % 100000, (g * 2654435761) % 1000000007,"
           " ((g * 48271) % 1000000) / 100.0::float8, ((g * 69069) % 1000003) / 1000003.0::float8,"
           " 'item ' || g, to_hex((g * 40503) % 16777216),"
           " 'note ' || ((g * 31) % 1000) || ' for row ' || g"
           " FROM generate_series(1::bigint, " +
           std::to_string(rows) + ") g;" + "VACUUM ANALYZE " + table + ";";
}

// The casts make the divisions floating point instead of decimal, and LOWER matches the lowercase
// digits of the other two engines.
std::string MariaDbTableSql(const std::string& table, long long rows) {
    return "CREATE TABLE " + table +
           "(id BIGINT PRIMARY KEY, qty BIGINT, code BIGINT, price DOUBLE, ratio DOUBLE,"
           " name VARCHAR(40), tag VARCHAR(8), note VARCHAR(40)) CHARACTER SET utf8mb4;"
           "INSERT INTO " +
           table +
           " SELECT g, (g * 7919) % 100000, (g * 2654435761) % 1000000007,"
           " CAST((g * 48271) % 1000000 AS DOUBLE) / 100, CAST((g * 69069) % 1000003 AS DOUBLE)"
           " / 1000003, CONCAT('item ', g), LOWER(HEX((g * 40503) % 16777216)),"
           " CONCAT('note ', (g * 31) % 1000, ' for row ', g)"
           " FROM (SELECT seq AS g FROM seq_1_to_" +
           std::to_string(rows) + ") s;";
}

// Writes whole statements until the count reaches bytes, so the last one may overshoot: for 100,
// lines of 86 and 87 bytes make 173.
void EnsureSqlFile(const fs::path& path, long long bytes) {
    if (fs::exists(path))
        return;
    fs::create_directories(path.parent_path());
    {
        // Binary mode keeps the line ends as counted; the enclosing block closes the stream before
        // the rename.
        std::ofstream out(Partial(path), std::ios::binary);
        long long written = 0;
        for (long long g = 1; written < bytes; ++g) {
            const std::string line = "INSERT INTO bench(id, qty, name, note) VALUES (" +
                                     std::to_string(g) + ", " + std::to_string(g * 7919 % 100000) +
                                     ", 'item " + std::to_string(g) + "', 'note for row " +
                                     std::to_string(g) + "');\r\n";
            out << line;
            written += static_cast<long long>(line.size());
        }
        if (!out)
            throw std::runtime_error("cannot write " + Partial(path).string());
    }
    fs::rename(Partial(path), path);
}

// Three lines precede the inserts, so row g stands on line g + 3. An existing file is kept
// whatever select says.
void EnsureScript(const fs::path& path, long long statements, bool select) {
    if (fs::exists(path))
        return;
    fs::create_directories(path.parent_path());
    {
        std::ofstream out(Partial(path), std::ios::binary);
        out << "DROP TABLE IF EXISTS dump;\n"
               "CREATE TABLE dump (id integer, qty integer, name text, note text);\nBEGIN;\n";
        for (long long g = 1; g <= statements; ++g)
            out << "INSERT INTO dump VALUES (" << g << ", " << g * 7919 % 100000 << ", 'item " << g
                << "', 'note for row " << g << "');\n";
        out << "COMMIT;\n" << (select ? "SELECT * FROM dump;\n" : "");
        if (!out)
            throw std::runtime_error("cannot write " + Partial(path).string());
    }
    fs::rename(Partial(path), path);
}
