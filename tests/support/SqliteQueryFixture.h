#pragma once
#include "Database.h"
#include "Query.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// A temporary home whose alias file holds T, a new SQLite file t.sqlite in that home; the
// connection DBVEDRUN on T, and the query Iq on that connection. QueryType is TQuery or a program
// unit's query built on it.
template <class QueryType = TQuery> class TSqliteQueryFixture : public testing::Test {
protected:
    TSqliteQueryFixture() {
        home.Write(".config/vedrun/aliases.ini", "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n");
        db.SetAliasName("T");
        db.SetDatabaseName("DBVEDRUN");
        query.Name = "Iq";
        query.SetDatabaseName("DBVEDRUN");
    }

    TTempHome home;
    TDatabase db;
    QueryType query;
};
