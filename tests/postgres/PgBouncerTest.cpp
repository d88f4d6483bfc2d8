#include "PgBouncer.h"
#include "PgQueryFixture.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {
using TPooling = TPgBouncer::TPooling;

// psql's unaligned lines, each cut at '|'.
std::vector<std::vector<std::string>> Table(const std::string& output) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');)
            rows.back().push_back(cell);
    }
    return rows;
}

// The cell of the named column in the row whose first cell is `row`, in psql's output with its
// column names first.
std::string Cell(const std::string& output, const std::string& row, const std::string& column) {
    const auto rows = Table(output);
    const auto& names = rows.empty() ? std::vector<std::string>{} : rows.front();
    const auto at =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin());
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (!rows[r].empty() && rows[r].front() == row && at < rows[r].size())
            return rows[r][at];
    return "<no cell " + row + "/" + column + ">";
}

// The alias PGTEST leads where the test says; drovik logs in with the password pgbouncer holds
// for him, and may use its console.
class PgBouncerClient : public PgQuery {
protected:
    void UseAlias(const std::string& connect) {
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " + connect + "\n");
    }

    TPgBouncer::TLogin Drovik() const { return {"drovik", DrovikPassword()}; }

    // What the server shows of the session as its application, read by psql.
    static std::string ApplicationOf(const std::string& pid) {
        return Cluster().Query(
            "vedrun", "SELECT application_name FROM pg_stat_activity WHERE pid = " + pid + ";");
    }
};
} // namespace

// The console takes the simple protocol only, and drops a client that sends anything else; psql
// runs such a file a command at a time, each checked here by psql's own look at the console.
TEST_F(PgBouncerClient, TheAdminConsoleRunsATextOfSeveralCommands) {
    const TPgBouncer bouncer(Cluster(), TPooling::Session, {Drovik()}, "drovik");
    bouncer.Query(Drovik(), "vedrun", "SELECT 1;"); // the console lists a database once used
    UseAlias(bouncer.ConnectString("pgbouncer"));
    const struct {
        const char* text;
        const char* poolSize;
        const char* paused;
    } steps[] = {{"SET default_pool_size = 3;\nPAUSE vedrun;", "3", "1"},
                 {"RESUME vedrun;\nSET default_pool_size = 1;", "1", "0"}};
    for (const auto& step : steps) {
        Exec(step.text);
        const std::string shown = bouncer.Query(Drovik(), "pgbouncer", "SHOW DATABASES;");
        EXPECT_EQ(Cell(shown, "vedrun", "pool_size"), step.poolSize) << step.text << '\n' << shown;
        EXPECT_EQ(Cell(shown, "vedrun", "paused"), step.paused) << step.text << '\n' << shown;
    }
}

// A DBA finds the console in pg_stat_activity by its name. Behind pgbouncer's transaction
// pooling the server's session passes from client to client, each naming it as it comes: it
// shows VEDRUN, not the name of the client before.
TEST_F(PgBouncerClient, TheServerSessionShowsVedrunAsItsApplication) {
    UseAlias(Cluster().ConnectString("vedrun"));
    EXPECT_EQ(ApplicationOf(Value("SELECT pg_backend_pid()")), "VEDRUN\n");
    db.Close();

    const TPgBouncer bouncer(Cluster(), TPooling::Transaction, {Drovik()}, "drovik");
    const std::string before =
        Cell(bouncer.Query(Drovik(), "vedrun", "SELECT 'pid', pg_backend_pid() AS pid;",
                           "application_name=drugi"),
             "pid", "pid");
    ASSERT_EQ(ApplicationOf(before), "drugi\n");
    UseAlias(bouncer.ConnectString("vedrun"));
    const std::string pid = Value("SELECT pg_backend_pid()");
    EXPECT_EQ(pid, before) << "not the session the client before used";
    EXPECT_EQ(ApplicationOf(pid), "VEDRUN\n");
}

// pgbouncer refuses the startup option that makes a session read-only, or drops it where told
// to, and which way it pools cannot be told from the client: READ ONLY = YES is refused rather
// than left writable. A login read-only at the server holds through it, as psql finds nothing
// made.
TEST_F(PgBouncerClient, ReadOnlyThroughThePoolerHoldsOrIsRefused) {
    const struct {
        TPooling pooling;
        const char* ignored;
        bool roleReadOnly;
    } cases[] = {{TPooling::Session, "", false},        {TPooling::Transaction, "", false},
                 {TPooling::Session, "options", false}, {TPooling::Transaction, "options", false},
                 {TPooling::Transaction, "", true},     {TPooling::Transaction, "options", true}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.pooling == TPooling::Session ? "session" : "trans") +
                                 " ignored=" + c.ignored +
                                 " role=" + (c.roleReadOnly ? "ro" : "rw");
        Cluster().Query("vedrun", std::string("ALTER ROLE drovik ") +
                                      (c.roleReadOnly ? "SET default_transaction_read_only = on"
                                                      : "RESET default_transaction_read_only") +
                                      ";");
        const TPgBouncer bouncer(Cluster(), c.pooling, {Drovik()}, "drovik", c.ignored);
        home.Write(".config/vedrun/aliases.ini",
                   "[PGTEST]\nDRIVER = POSTGRES\nREAD ONLY = YES\nCONNECT = " +
                       bouncer.ConnectString("vedrun") + "\n");
        const std::string message =
            ErrorOf([&] { Exec("create table ro_pooled(x int)"); }).Message();
        if (c.roleReadOnly) {
            EXPECT_TRUE(db.Connected()) << name;
            EXPECT_TRUE(db.Place().ReadOnly) << name;
            EXPECT_NE(message.find("read-only transaction"), std::string::npos)
                << name << ": " << message;
        } else {
            EXPECT_FALSE(db.Connected()) << name;
            EXPECT_TRUE(message.starts_with("Alias 'PGTEST' has READ ONLY = YES, but the server "
                                            "did not make the session read-only"))
                << name << ": " << message;
        }
        db.Close();
        EXPECT_EQ(Cluster().Query("vedrun", "SELECT to_regclass('ro_pooled') IS NULL;"), "t\n")
            << name;
    }
    Cluster().Query("vedrun", "ALTER ROLE drovik RESET default_transaction_read_only;");
}

// Behind transaction pooling the file's own session and the console's share the one server
// session: what the file set there must not follow the console's next statement.
TEST_F(PgBouncerClient, WhatAFileSetsDoesNotFollowTheConsoleThroughTransactionPooling) {
    const TPgBouncer bouncer(Cluster(), TPooling::Transaction, {Drovik()}, "drovik");
    UseAlias(bouncer.ConnectString("vedrun"));
    Exec("CREATE TABLE kept (x int);");
    ExecFile("SET search_path = '';\nSET client_min_messages = warning;\n"
             "CREATE TABLE public.fromfile (x int);\n");
    const std::string settings = "SELECT current_setting('search_path') || ' ' || "
                                 "current_setting('client_min_messages')";
    EXPECT_EQ(Value(settings + " || ' ' || (SELECT count(*) FROM kept)") + "\n",
              Cluster().Query("vedrun", settings + " || ' 0'"))
        << "psql's own session shows the defaults";
}
