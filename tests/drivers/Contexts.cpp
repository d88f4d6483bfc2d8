/*
 * Builds the table of engine and driver pairs that driver tests can run over. Each entry writes
 * the alias keys that connect through its driver, and most also have a client that puts SQL to the
 * same database apart from that driver, so that what the driver did can be checked from outside.
 * The entries hold functions, not finished texts: a server's port or a file under the home is
 * asked for only when a test calls them. Expected holds the points in which the entries differ.
 */
#include "DriverContext.h"
#include "OdbcQueryFixture.h"
#include "PgTestCluster.h"
#include "ServerTools.h"

#include <algorithm>
#include <filesystem>

namespace {
// Strips only line ends, so blanks that belong to the last value stay; a text of nothing but line
// ends becomes empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string SqliteClient(const std::filesystem::path& file, const TTempHome& home,
                         const std::string& sql) {
    return Trimmed(ToolOutput({"sqlite3", file.string()}, home.Path(), sql));
}

std::string PostgresClient(const TTempHome&, const std::string& sql) {
    return Trimmed(Cluster().Query("vedrun", sql));
}

// The mariadb client parts columns by tabs.
std::string MariaDbClient(const TTempHome&, const std::string& sql) {
    // USE picks the database for the statements after it. The tabs then become bars, the separator
    // that the sqlite3 shell prints by default, so expected texts can be written alike.
    std::string answer = Trimmed(MariaDb().Query("USE vedrun;\n" + sql));
    std::replace(answer.begin(), answer.end(), '\t', '|');
    return answer;
}

std::string Port(int port) {
    return std::to_string(port);
}

// The extra keys go in front and must bring their own line end, or DRIVER would run on from their
// last line. The options land inside the CONNECT value, directly after DATABASE=vedrun.
std::string OdbcAt(const std::string& driver, int port, const std::string& more,
                   const std::string& options = {}) {
    return more + "DRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={" + driver +
           "};SERVER=127.0.0.1;PORT=" + Port(port) + ";DATABASE=vedrun" + options + "\n";
}

std::string PostgresAt(int port, const std::string& more) {
    return more +
           "DRIVER = POSTGRES\nUSER NAME = drovik\nCONNECT = host=127.0.0.1 port=" + Port(port) +
           " dbname=vedrun\n";
}

// Starts with a semicolon because OdbcAt joins it to the connect string without adding a
// separator.
const char* const kMultiStatements = ";OPTION=67108864";

std::string NativeMariaDbAt(int port, const std::string& more) {
    return more + "DRIVER = MARIADB\nUSER NAME = drovik\nSERVER = 127.0.0.1:" + Port(port) +
           "\nDATABASE = vedrun\n";
}

std::vector<TDriverContext> Made() {
    // Both SQLite entries name their file through this function, in Keys and in Client alike, so
    // the shell opens the very file that the driver wrote. The entries capture it by value, as
    // they live on after this function returns and a reference would dangle.
    const auto sqliteFile = [](const TTempHome& home) { return home / "way.sqlite"; };
    const auto mdbFile = [](const TTempHome& home) { return home / "DateTest.mdb"; };
    // Fields left out of Expected keep their defaults. In the UnmarkedQuestion texts the caret
    // shows where each engine gives up: PostgreSQL's follows 8 + 20 = 28 spaces, just past the end
    // of the statement, and MariaDB's follows 27, right under the question mark.
    return {
        {.Name = "SQLITE",
         .Engine = TEngine::Sqlite,
         .Keys =
             [=](const TTempHome& home) {
                 // A fresh home has no such file yet, and without CREATE the connect would refuse
                 // a missing one.
                 return "DRIVER = SQLITE\nPATH = " + sqliteFile(home).string() + "\nCREATE = YES\n";
             },
         .KeysAt = nullptr,
         .Password = nullptr,
         .Client =
             [=](const TTempHome& home, const std::string& sql) {
                 return SqliteClient(sqliteFile(home), home, sql);
             },
         .Expected = {.MissingTableCode = "1"}},
        {.Name = "PGTEST",
         .Engine = TEngine::Postgres,
         .Keys = [](const TTempHome&) { return PostgresAt(Cluster().Port(), ""); },
         .KeysAt = PostgresAt,
         .Password = DrovikPassword,
         .Client = PostgresClient,
         .Expected = {.MissingTableCode = "42P01",
                      .TextIsOneTransaction = true,
                      .TakesCopyData = true,
                      .UnmarkedQuestion = "syntax error at end of input\nLINE 1: SELECT 1 WHERE 2 "
                                          "= ?\n                            ^"}},
        {.Name = "MARIADB",
         .Engine = TEngine::MariaDb,
         .Keys =
             [](const TTempHome&) {
                 // The MARIADB1 entry below uses the same ODBC driver and server without this
                 // option, so both ways of connecting are covered.
                 return OdbcAt("MariaDB Unicode", MariaDb().Port(), "", kMultiStatements);
             },
         .KeysAt =
             [](int port, const std::string& more) {
                 return OdbcAt("MariaDB Unicode", port, more, kMultiStatements);
             },
         .Password = MariaDbPassword,
         .Client = MariaDbClient,
         .Expected = {.MissingTableCode = "42S02"}},
        {.Name = "MARIADB1",
         .Engine = TEngine::MariaDb,
         .Keys = [](const TTempHome&) { return OdbcAt("MariaDB Unicode", MariaDb().Port(), ""); },
         .KeysAt = [](int port,
                      const std::string& more) { return OdbcAt("MariaDB Unicode", port, more); },
         .Password = MariaDbPassword,
         .Client = MariaDbClient,
         .Expected = {.MissingTableCode = "42S02"}},
        {.Name = "MARIADBC",
         .Engine = TEngine::MariaDb,
         .Keys = [](const TTempHome&) { return NativeMariaDbAt(MariaDb().Port(), ""); },
         .KeysAt = NativeMariaDbAt,
         .Password = MariaDbPassword,
         .Client = MariaDbClient,
         .Expected = {.MissingTableCode = "42S02",
                      .UnmarkedQuestion =
                          "You have an error in your SQL syntax; check the manual that corresponds "
                          "to your MariaDB server version for the right syntax to use near '?' at "
                          "line 1\nLINE 1: SELECT 1 WHERE 2 = ?\n                           ^"}},
        {.Name = "PGODBC",
         .Engine = TEngine::Postgres,
         .Keys =
             [](const TTempHome&) { return OdbcAt("PostgreSQL Unicode", Cluster().Port(), ""); },
         .KeysAt = [](int port,
                      const std::string& more) { return OdbcAt("PostgreSQL Unicode", port, more); },
         .Password = DrovikPassword,
         .Client = PostgresClient,
         .Expected = {.MissingTableCode = "42P01"}},
        {.Name = "SQLITEODBC",
         .Engine = TEngine::Sqlite,
         .Keys =
             [=](const TTempHome& home) {
                 return "DRIVER = ODBC\nCONNECT = DRIVER={SQLite3};Database=" +
                        sqliteFile(home).string() + "\n";
             },
         .KeysAt = nullptr,
         .Password = nullptr,
         .Client =
             [=](const TTempHome& home, const std::string& sql) {
                 return SqliteClient(sqliteFile(home), home, sql);
             },
         .Expected = {.MissingTableCode = "HY000"}},
        // The fixture is copied under the home, where MDB Tools may open it for writing.
        {.Name = "MDB",
         .Engine = TEngine::DesktopFile,
         .Keys =
             [=](const TTempHome& home) {
                 // The keys may be asked for more than once in one home; skipping an existing copy
                 // keeps what has been done to it since.
                 std::filesystem::copy_file(VEDRUN_MDB_FIXTURE, mdbFile(home),
                                            std::filesystem::copy_options::skip_existing);
                 // Copying a file carries its permissions along, so a read-only fixture would give
                 // a read-only copy. Only the owner's write bit is added; the others stay.
                 std::filesystem::permissions(mdbFile(home), std::filesystem::perms::owner_write,
                                              std::filesystem::perm_options::add);
                 return "DRIVER = ODBC\nCONNECT = DRIVER={MDBTools};DBQ=" + mdbFile(home).string() +
                        "\n";
             },
         .KeysAt = nullptr,
         .Password = nullptr,
         .Client = nullptr,
         .Expected = {.Writes = false}},
    };
}
} // namespace

const std::vector<TDriverContext>& DriverContexts() {
    // Built at the first call and kept until the program ends, so references to the entries stay
    // valid, and a call made while other globals are still being set up finds the table ready.
    static const std::vector<TDriverContext> contexts = Made();
    return contexts;
}
