#pragma once
#include "Database.h"
#include "DatabaseError.h"
#include "PgTestCluster.h"
#include "Query.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The connection DBVEDRUN on the alias PGTEST, offering the user name drovik, with the query Iq
// on it. The login hook answers as a user at the login dialog would: it notes what the dialog
// was asked to show and types in UserName (when set) and Password, or cancels.
class PgQuery : public testing::Test {
protected:
    PgQuery();
    ~PgQuery() override;

    struct TLoginShown {
        std::string databaseName;
        std::string userName;
    };
    std::vector<TLoginShown> logins;
    std::string UserName;
    std::string Password = DrovikPassword();
    bool Cancel = false;

    long long Exec(const std::string& sql);
    // The same text run as a file from the disk, as "Zaženi datoteko ..." runs it.
    long long ExecFile(const std::string& sql);
    // The two ways "Start" runs a script: Exec and ExecFile.
    std::vector<std::function<long long(const std::string&)>> Ways();
    void Open(const std::string& sql);
    // The first cell of the text's result, read through the query; "<null>" for NULL.
    std::string Value(const std::string& sql);
    // Cells of the fetched rows as text, NULL as "<null>".
    std::vector<std::vector<std::string>> FetchedRows() const;
    // The layer's error that the action raised; fails the test when it raised none.
    EDatabaseError ErrorOf(const std::function<void()>& action);

    TTempHome home;
    TDatabase db;
    TQuery query;
};
