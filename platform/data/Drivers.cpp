#include "DatabaseError.h"
#include "Driver.h"
#include "Strings.h"
#include "sqlite/SqliteDriver.h"

const TEngineDriver& FindDriver(const std::string& name) {
    static const TSqliteDriver sqlite;
    if (SameText(name, "SQLITE"))
        return sqlite;
    throw EDatabaseError("The engine has no driver '" + name + "' (known: SQLITE)");
}
