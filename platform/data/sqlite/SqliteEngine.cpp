#include "SqliteEngine.h"

#include <sqlite3.h>

// An engine already set up (by another library of the process) refuses, and goes on counting:
// slower, never wrong.
void SetUpSqliteEngine() {
    static const int refused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static_cast<void>(refused);
}
