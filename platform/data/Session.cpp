/*
 * Keeps a plain list of database pointers and searches it in order, so of two databases with the
 * same name the one registered first is found.
 */
#include "Session.h"

#include "Database.h"
#include "DatabaseError.h"
#include "Strings.h"

#include <algorithm>

TDatabase* TSession::FindDatabase(const std::string& databaseName) const {
    // An empty name finds nothing, even if a registered database has an empty name.
    if (databaseName.empty())
        return nullptr;
    for (TDatabase* database : databases_)
        if (SameText(database->DatabaseName(), databaseName))
            return database;
    return nullptr;
}

TDatabase& TSession::OpenDatabase(const std::string& databaseName) {
    TDatabase* database = FindDatabase(databaseName);
    if (!database)
        throw EDatabaseError("Database '" + databaseName + "' is not known to session '" + name_ +
                             "'");
    if (!database->Connected())
        database->Open();
    return *database;
}

void TSession::Register(TDatabase* database) {
    // One entry per database, however often it registers.
    if (std::find(databases_.begin(), databases_.end(), database) == databases_.end())
        databases_.push_back(database);
}

void TSession::Unregister(TDatabase* database) {
    std::erase(databases_, database);
}

TSession& Session() {
    // Built on the first call, so static constructors elsewhere can already use it.
    static TSession session("Default");
    return session;
}
