/*
 * Fills in the connection's starting settings and publishes the module through D.
 */
#include "Data.h"

#include "SloDial3.h"

TD* D = nullptr;

TD::TD() {
    DB.SetAliasName("KELMA");
    DB.SetDatabaseName("DBVEDRUN");
    DB.Params.Add("USER NAME=drovik");
    DB.SessionName = "Default";
    DB.LoginPrompt = true;
    DB.KeepConnection = true;
    DB.Exclusive = false;
    DB.ReadOnly = false;
    D = this;
}

TD::~TD() {
    if (D == this)
        D = nullptr;
}

bool TD::ConnectToAlias() {
    // Closing comes before the prompt, so a cancelled prompt returns false with DB already
    // disconnected.
    if (DB.Connected())
        DB.Close();
    std::string alias;
    if (!AskText("Database connection", "Aliasname", alias))
        return false;
    DB.SetAliasName(alias);
    DB.Open();
    return DB.Connected();
}
