/*
 * Sets up each case on its context: the constructor writes the alias WAY and selects it before the
 * case body runs, and UseServerAt writes it anew for another port. Statements go through the
 * database, while Client and HasTable ask the context's client.
 */
#include "DriverSuite.h"

#include <algorithm>
#include <iterator>

namespace {
// The plain function pointer takes only lambdas that capture nothing.
std::vector<TDriverContext> Ways(bool (*fits)(const TDriverContext&)) {
    std::vector<TDriverContext> ways;
    std::copy_if(DriverContexts().begin(), DriverContexts().end(), std::back_inserter(ways), fits);
    return ways;
}
} // namespace

DriverSuite::DriverSuite() {
    WriteAliases("[WAY]\n" + Way().Keys(home));
    Use("WAY");
    Password = Way().Password ? Way().Password() : std::string();
}

std::string DriverSuite::Client(const std::string& sql) const {
    return Way().Client(home, sql);
}

bool DriverSuite::HasTable(const std::string& name) const {
    // Each choice ends in the column to compare, so cf_f on SQLite gives "sqlite_master WHERE name
    // = 'cf_f'".
    const std::string catalog = Engine() == TEngine::Sqlite ? "sqlite_master WHERE name"
                                : Engine() == TEngine::Postgres
                                    ? "pg_tables WHERE tablename"
                                    : "information_schema.tables WHERE table_schema = "
                                      "'vedrun' AND table_name";
    return Client("SELECT count(*) FROM " + catalog + " = '" + name + "';") == "1";
}

// Returns a reference to an argument: one made from a literal dies with the calling expression, so
// copy the result to keep it.
const std::string& DriverSuite::Sql(const std::string& sqlite, const std::string& postgres,
                                    const std::string& mariaDb) const {
    return Engine() == TEngine::Sqlite     ? sqlite
           : Engine() == TEngine::Postgres ? postgres
                                           : mariaDb;
}

std::string DriverSuite::FailureOf(const std::string& sql) {
    return ErrorOf([&] { Exec(sql); }).Message();
}

// Needs a context with KeysAt and Password set, as calling an empty std::function throws.
void DriverSuite::UseServerAt(int port, const std::string& more) {
    WriteAliases("[WAY]\n" + Way().KeysAt(port, more));
    Use("WAY");
    Password = Way().Password();
}

void DriverSuite::EndSession() {
    // Asked over the database's own connection, since the client would report its own session.
    const std::string session = Value(Sql("", "SELECT pg_backend_pid()", "SELECT CONNECTION_ID()"));
    Client(Sql("", "SELECT pg_terminate_backend(" + session + ");", "KILL " + session + ";"));
}

std::vector<TDriverContext> WritingWays() {
    return Ways([](const TDriverContext& way) { return way.Expected.Writes; });
}

std::vector<TDriverContext> ServerWays() {
    return Ways([](const TDriverContext& way) { return way.KeysAt != nullptr; });
}

std::string WayName(const testing::TestParamInfo<TDriverContext>& info) {
    return info.param.Name;
}
