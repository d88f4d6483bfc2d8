#pragma once
#include "PgCluster.h"
#include "TempHome.h"

#include <string>

// The test program's cluster, started once before its first test and removed after its last.
// It holds the login role drovik and the database vedrun that drovik owns.
TPgCluster& Cluster();
const std::string& DrovikPassword();

// Writes the alias PGTEST (driver POSTGRES, the database vedrun or the one named, over loopback)
// into the alias file under the home, with more of the alias's lines after it.
void WritePgAlias(const TTempHome& home, const std::string& moreLines = {},
                  const std::string& database = "vedrun");
