#pragma once
// One way VEDRUN reaches an engine, as the driver suite (DriverSuite.h) runs it. Adding a driver,
// or another way to an engine, means adding one context to Contexts.cpp; every case of the suite
// then runs on it. A context gives:
//   Name      the way's name, which the suite's case names end with
//   Engine    the engine behind it: the suite writes its texts in that engine's SQL and reads
//             its catalog; a new engine also adds its texts where the suite picks by engine
//   Keys      the alias's lines after its section header: DRIVER and the driver's keys, for a
//             file one under the test's home
//   KeysAt    the same for a server at a loopback port, with the lines `more` before them;
//             empty for a way to a file (the cases about servers then leave it out)
//   Password  what the login types; null where the alias takes none
//   Client    the judge: the engine's own client (sqlite3, psql, mariadb) run on what the way
//             reached, its answer's rows one per line, columns parted by '|'
//   Expected  the texts and traits in which the way differs from the others, below
// A context is plain data, made before any server runs: the servers its functions name are the
// test program's (Cluster(), MariaDb()), started before the first case.

#include "TempHome.h"
#include "TestTime.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

enum class TEngine { Sqlite, Postgres, MariaDb, DesktopFile };

struct TDriverExpected {
    // The code of the failure of a statement on a table that does not exist.
    std::string MissingTableCode = "";
    // A failure rolls back what the text did before it: the engine runs a text of several
    // statements as one transaction (PostgreSQL's own protocol); others commit each on its own.
    bool TextIsOneTransaction = false;
    // The engine takes the data of COPY … FROM STDIN from the text.
    bool TakesCopyData = false;
    // Whether the way can write: a desktop file through MDB Tools is read only.
    bool Writes = true;
    // The failure of "SELECT 1 WHERE 2 = ?", where ? is no marker of the engine's own.
    std::string UnmarkedQuestion = "No value for parameter '?'";
};

struct TDriverContext {
    std::string Name;
    TEngine Engine;
    std::function<std::string(const TTempHome& home)> Keys;
    std::function<std::string(int port, const std::string& more)> KeysAt;
    std::function<const std::string&()> Password;
    std::function<std::string(const TTempHome& home, const std::string& sql)> Client;
    TDriverExpected Expected;
};

// Every way, in the order the suite runs them.
const std::vector<TDriverContext>& DriverContexts();
