/*
 * Runs SQL through the layer under test and turns what comes back into plain values a test can
 * compare. The constructor writes the alias, names the connection and query, and installs a login
 * hook that answers from the fixture's fields, so a test changes those before the command that
 * connects. Statements then go through Exec, ExecFile or Open, which share one query object, and
 * ErrorOf wraps a call that is expected to throw.
 */
#include "PgQueryFixture.h"

#include "LoginHook.h"
#include "QueryText.h"
#include "TextFileBlocks.h"

PgQuery::PgQuery() {
    WritePgAlias(home);
    db.SetAliasName("PGTEST");
    db.SetDatabaseName("DBVEDRUN");
    db.Params.Add("USER NAME=drovik");
    query.Name = "Iq";
    query.SetDatabaseName("DBVEDRUN");
    SetLoginHook(
        [this](const std::string& databaseName, std::string& userName, std::string& password) {
            // Noted before the Cancel check, so a cancelled login counts in logins too.
            logins.push_back({databaseName, userName});
            if (Cancel)
                return false;
            if (!UserName.empty())
                userName = UserName;
            password = Password;
            return true;
        });
}

PgQuery::~PgQuery() {
    // The hook holds this and is installed outside the fixture, so it must go before the members
    // it reads do.
    SetLoginHook({});
}

long long PgQuery::Exec(const std::string& sql) {
    SetSqlText(query, sql);
    query.ExecSQL();
    return query.RowsAffected();
}

long long PgQuery::ExecFile(const std::string& sql) {
    home.Write("script.sql", sql);
    return query
        .ExecFile(home / "script.sql", [](TTextFileBlocks&, const std::function<void()>&,
                                          const std::function<bool()>&) {})
        .RowsChanged;
}

std::vector<std::function<long long(const std::string&)>> PgQuery::Ways() {
    return {[this](const std::string& sql) { return Exec(sql); },
            [this](const std::string& sql) { return ExecFile(sql); }};
}

void PgQuery::Open(const std::string& sql) {
    SetSqlText(query, sql);
    query.Open();
}

std::string PgQuery::Value(const std::string& sql) {
    Open(sql);
    // Copied out as strings before Close; no rows are fetched beyond those the open read.
    const auto rows = FetchedRows();
    query.Close();
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

std::vector<std::vector<std::string>> PgQuery::FetchedRows() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < query.Rows().RowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < query.Rows().ColumnCount(); ++c) {
            const TCell cell = query.Rows().Cell(r, c);
            rows.back().push_back(cell.Kind == TCellKind::Null ? "<null>"
                                                               : std::string(cell.Bytes));
        }
    }
    return rows;
}

EDatabaseError PgQuery::ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& error) {
        return error;
    }
    // Unlike FAIL, ADD_FAILURE may stand in a function that returns a value; the test goes on with
    // an empty message.
    ADD_FAILURE() << "no error was raised";
    return EDatabaseError("");
}
