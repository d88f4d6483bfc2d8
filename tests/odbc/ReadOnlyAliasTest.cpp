// READ ONLY = YES makes the session read-only at the engine, on every way that takes it: what
// each engine still lets through is written here (and in the README), and what it kept is read
// by its own client.

#include "DatabaseError.h"
#include "OdbcQueryFixture.h"
#include "ServerTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Chooses the client that sets up and reads back ro_t, not the driver under test: ROPG and
// ROPGODBC connect differently but share Postgres here.
enum class TEngine { Sqlite, Postgres, MariaDb };

// One statement and whether it is expected to finish without an EDatabaseError.
struct TStatementCase {
    const char* sql;
    bool runs;
};

// One alias with its script. The statements run in order in a single session, so a SET in one
// changes what the later ones may do.
struct TReadOnlyWay {
    // Names both the section written by the fixture and the generated test, so it must be unique
    // and hold only letters, digits or underscores.
    const char* alias;
    TEngine engine;
    std::vector<TStatementCase> statements;
    // Compared as text with the client's output once its trailing newlines are cut.
    const char* rowsAfter; // of ro_t, which holds one row before
};

// MariaDB's, through ODBC and through its own client library alike.
const std::vector<TStatementCase> kMariaDbStatements = {
    {"INSERT INTO ro_t VALUES (2)", false},
    {"SELECT count(*) FROM ro_t", true},
    {"CREATE TABLE ro_new (x INT)", false},
    {"CREATE TEMPORARY TABLE ro_temp (x INT)", false},
    {"DROP TABLE ro_t", false},
    {"SET SESSION TRANSACTION READ WRITE", true},
    {"INSERT INTO ro_t VALUES (3)", true}};

// The counts follow from the INSERTs marked true, added to the first row. For ROPG, 4 goes in
// through its own READ WRITE transaction, 5 is refused because that lasted for one transaction
// only, and 3 goes in once the session default is off: 1 + 2 = "3". MariaDB's single late INSERT
// gives "2".
const TReadOnlyWay kReadOnlyWays[] = {
    {"ROSQLITE",
     TEngine::Sqlite,
     {{"INSERT INTO ro_t VALUES (2)", false},
      {"CREATE TABLE ro_new (x INT)", false},
      {"CREATE TEMP TABLE ro_temp (x INT)", true},
      {"SELECT count(*) FROM ro_t", true}},
     "1"},
    {"ROPG",
     TEngine::Postgres,
     {{"INSERT INTO ro_t VALUES (2)", false},
      {"CREATE TABLE ro_new (x INT)", false},
      {"CREATE TEMP TABLE ro_temp (x INT)", false},
      {"SELECT count(*) FROM ro_t", true},
      {"BEGIN READ WRITE; INSERT INTO ro_t VALUES (4); COMMIT", true},
      {"INSERT INTO ro_t VALUES (5)", false},
      {"SET default_transaction_read_only = off", true},
      {"INSERT INTO ro_t VALUES (3)", true}},
     "3"},
    {"MARIADBRO", TEngine::MariaDb, kMariaDbStatements, "2"},
    {"MARIADBCRO", TEngine::MariaDb, kMariaDbStatements, "2"},
    {"ROPGODBC",
     TEngine::Postgres,
     {{"INSERT INTO ro_t VALUES (2)", false}, {"CREATE TABLE ro_new (x INT)", false}},
     "1"},
};

class ReadOnlyAlias : public OdbcQuery, public testing::WithParamInterface<TReadOnlyWay> {
protected:
    // Writes every alias whichever one the test uses, so even a SQLite case asks both servers for
    // their connection details.
    ReadOnlyAlias() {
        WriteAliases(
            "[ROSQLITE]\nDRIVER = SQLITE\nREAD ONLY = YES\nPATH = " + SqliteFile() +
            "\n[ROPG]\nDRIVER = POSTGRES\nREAD ONLY = yes\nCONNECT = " +
            Cluster().ConnectString("vedrun") +
            "\n[MARIADBRO]\nDRIVER = ODBC\nREAD ONLY = YES\nUSER NAME = drovik\nCONNECT = " +
            MariaDbConnect() +
            "\n[MARIADBCRO]\nDRIVER = MARIADB\nREAD ONLY = YES\nUSER NAME = drovik\nSERVER = "
            "127.0.0.1:" +
            std::to_string(MariaDb().Port()) +
            "\nDATABASE = vedrun\n[ROPGODBC]\nDRIVER = ODBC\nREAD ONLY = YES\nUSER NAME = "
            "drovik\nCONNECT = "
            "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" +
            std::to_string(Cluster().Port()) +
            ";DATABASE=vedrun\n[ROSQLITEODBC]\nDRIVER = ODBC\nREAD ONLY = YES\nCONNECT = "
            "DRIVER={SQLite3};Database=" +
            SqliteFile() +
            "\n[BADFLAG]\nDRIVER = SQLITE\nREAD ONLY = maybe\nPATH = " + SqliteFile() + "\n");
    }

    // The aliases and the sqlite3 client both take the path from here, so the rows counted are
    // those of the file the session opened.
    std::string SqliteFile() const { return (home / "ro.sqlite").string(); }

    // The engine's own client, its rows one per line.
    std::string Client(TEngine engine, const std::string& sql) const {
        std::string out;
        switch (engine) {
        case TEngine::Sqlite:
            out = ToolOutput({"sqlite3", SqliteFile()}, home.Path(), sql);
            break;
        case TEngine::Postgres:
            out = Cluster().Query("vedrun", sql);
            break;
        case TEngine::MariaDb:
            out = MariaDb().Query("USE vedrun;\n" + sql);
            break;
        }
        // A count printed as "3\n" becomes "3". The empty check comes first because back() on an
        // empty string is undefined.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};

std::string WayName(const testing::TestParamInfo<TReadOnlyWay>& info) {
    return info.param.alias;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, ReadOnlyAlias, testing::ValuesIn(kReadOnlyWays), WayName);

TEST_P(ReadOnlyAlias, TheEngineRefusesChangesAndTheBarSaysSamoZaBranje) {
    const TReadOnlyWay& way = GetParam();
    // Setup goes through the engine's own client, since the session under test could not create
    // the table. Dropping first keeps rows left by one way, such as ROPG's three, out of the count
    // of another on the same database.
    Client(way.engine, "DROP TABLE IF EXISTS ro_new; DROP TABLE IF EXISTS ro_t; CREATE TABLE "
                       "ro_t (x INT); INSERT INTO ro_t VALUES (1);");
    // The session logs in as drovik, who needs rights on a table another login may have created;
    // with them, a refused INSERT points to the read-only setting and the later ones can succeed.
    if (way.engine == TEngine::Postgres)
        Client(way.engine, "GRANT ALL ON ro_t TO drovik;");
    Use(way.alias);
    db.Open();
    // Checked before the loop, because some scripts end by making the session writable.
    EXPECT_TRUE(db.Place().ReadOnly);
    for (const TStatementCase& statement : way.statements) {
        // Stays empty when the statement runs, so an empty text stands for success. An exception
        // of another type is not caught and fails the test.
        std::string failure;
        try {
            Exec(statement.sql);
        } catch (const EDatabaseError& error) {
            failure = error.Message();
        }
        EXPECT_EQ(failure.empty(), statement.runs) << statement.sql << ": " << failure;
    }
    // A separate client session sees only committed rows, so work left in an open transaction
    // would not count.
    EXPECT_EQ(Client(way.engine, "SELECT count(*) FROM ro_t;"), way.rowsAfter);
}

// An engine whose read-only setting VEDRUN does not know is refused rather than left writable,
// and a value other than YES or NO is refused, naming the alias and the key.
TEST_F(OdbcQuery, AReadOnlyAliasVedrunCannotMakeSoOrAFlagNotYesOrNoIsRefused) {
    // Both sections stand in one file, and the first case still expects its own message: a bad
    // flag is reported for the alias being opened, not for its neighbour.
    WriteAliases("[ROSQLITEODBC]\nDRIVER = ODBC\nREAD ONLY = YES\nCONNECT = DRIVER={SQLite3};"
                 "Database=" +
                 (home / "ro.sqlite").string() +
                 "\n[BADFLAG]\nDRIVER = SQLITE\nCREATE = YES\nPRODUCTION = maybe\nPATH = " +
                 (home / "ro.sqlite").string() + "\n");
    const struct {
        const char* alias;
        const char* message;
    } cases[] = {
        {"ROSQLITEODBC", "READ ONLY = YES is not known for the engine SQLite: remove the key, or "
                         "give a login that can only read"},
        {"BADFLAG", "Alias 'BADFLAG' has PRODUCTION=maybe; give YES or NO"},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        EXPECT_EQ(ErrorOf([&] { db.Open(); }).Message(), c.message);
        // A refused open must also leave no connection behind, which could otherwise still be
        // written through.
        EXPECT_FALSE(db.Connected());
    }
}
