#pragma once
#include "sqlite/SqliteHandles.h"

#include <string>

// A connection for a baseline, made as the driver makes its own: the engine set up the same way
// and opened without its locking, so the baseline keeps every saving the driver has.
TSqliteHandle OpenRawSqlite(const std::string& path, int flags);
