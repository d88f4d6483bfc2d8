#pragma once
#include "OdbcQueryFixture.h"

#include <string>
#include <vector>

// The connection DBVEDRUN on the alias MARIADBC (the native driver to the program's MariaDB
// server, as drovik, in the database vedrun), with the query Iq on it.
class MariaDbQuery : public OdbcQuery {
protected:
    MariaDbQuery() { Use("MARIADBC"); }

    // The fetched rows as the grid shows them, NULL as "<null>", binary as upper-case hex.
    std::vector<std::vector<std::string>> ShownRows() const;
    // The client's answer as root, its rows one per line and its cells tab-separated, without
    // the last line break.
    static std::string Client(const std::string& sql);
};

std::string Hex(std::string_view bytes);
