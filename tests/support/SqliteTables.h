/*
 * Gives the names of an SQLite file's tables in order, each followed by a space, so tables b and a
 * come out as "a b ".
 */
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

// The tables of an SQLite file, as SQLite itself lists them.
inline std::string Tables(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // Read-only, so a missing file fails the expectation instead of being created.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string names;
    sqlite3_exec(
        db, "select name from sqlite_schema where type = 'table' order by name",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[0]) + " ";
            return 0;
        },
        &names, nullptr);
    sqlite3_close(db);
    return names;
}
