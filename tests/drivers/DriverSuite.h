#pragma once
#include "DriverContext.h"
#include "OdbcQueryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The driver suite: what every way to an engine must do, written once and run on each context
// (DriverContext.h), whose alias the database uses as WAY. What the engine kept is judged by
// the context's client.
class DriverSuite : public OdbcQuery, public testing::WithParamInterface<TDriverContext> {
protected:
    DriverSuite();

    const TDriverContext& Way() const { return GetParam(); }
    TEngine Engine() const { return GetParam().Engine; }
    // The context's client's answer.
    std::string Client(const std::string& sql) const;
    // Whether the engine holds a table of that name, as its catalog says.
    bool HasTable(const std::string& name) const;
    // The text in the engine's own SQL, where the engines differ.
    const std::string& Sql(const std::string& sqlite, const std::string& postgres,
                           const std::string& mariaDb) const;
    std::string FailureOf(const std::string& sql);
    // Points the database at the way to a server at the port, the alias's lines `more` first.
    void UseServerAt(int port, const std::string& more);
    // Ends the database's session as an administrator would, through the client.
    void EndSession();
};

// The ways that can write, those to a server, and every one.
std::vector<TDriverContext> WritingWays();
std::vector<TDriverContext> ServerWays();
std::string WayName(const testing::TestParamInfo<TDriverContext>& info);
