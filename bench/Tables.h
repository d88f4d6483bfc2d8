#pragma once
#include <filesystem>
#include <string>

// The benchmark's table "bench": 8 columns, three integers (id, qty, code), two reals (price with
// two decimals, ratio with all fifteen digits) and three texts (name, tag, note), every value a
// function of the row number, so both engines hold the same rows.

// The statement every "Open" figure runs.
inline const std::string kSelectAll = "SELECT * FROM bench";

// An SQLite file with the table of that many rows, made once: a file left by an earlier run is
// kept. Made under a temporary name and renamed, so an interrupted run leaves no half table.
void EnsureSqliteTable(const std::filesystem::path& path, long long rows);

// The SQL that makes and fills the table in PostgreSQL under the given name.
std::string PostgresTableSql(const std::string& table, long long rows);

// The SQL that makes and fills the table in MariaDB under the given name.
std::string MariaDbTableSql(const std::string& table, long long rows);

// A file of INSERT statements of about that many bytes, made once like the tables.
void EnsureSqlFile(const std::filesystem::path& path, long long bytes);

// A script in the shape of a dump, made once like the tables: the table "dump" dropped and made
// again, then that many INSERT statements in one transaction, each on a line of its own; with
// select, a last "SELECT * FROM dump" after them.
void EnsureScript(const std::filesystem::path& path, long long statements, bool select);
