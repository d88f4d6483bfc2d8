/*
 * Gives the ODBC tests one shared MariaDB server and an alias file that leads to it, to the
 * PostgreSQL cluster and to SQLite. The server lives from GoogleTest's global set-up to its
 * tear-down, and the fixture's constructor reads its port for the aliases, so a fixture can be
 * made only within that span. Use then moves the connection from alias to alias.
 */
#include "OdbcQueryFixture.h"

#include <clocale>
#include <memory>

namespace {
std::unique_ptr<TMariaDbServer> server;
const std::string password = "Žabji kruh čšž};{=x";

class TMariaDbEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // A fatal failure here keeps GoogleTest from running the tests, which could otherwise
        // dereference an empty server pointer.
        try {
            server = std::make_unique<TMariaDbServer>();
            server->CreateUser("drovik", password, "vedrun");
        } catch (const std::exception& error) {
            GTEST_FAIL() << "the MariaDB server did not start: " << error.what();
        }
    }
    void TearDown() override { server.reset(); }
};

// Registered while globals are initialised, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new TMariaDbEnvironment);

// As the program runs: Qt sets the user's locale, and C.UTF-8 where that is not UTF-8. The
// SQLite ODBC driver converts text by it, and keeps only the low byte of a character in "C".
class TUtf8Locale : public testing::Environment {
public:
    void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
};

[[maybe_unused]] testing::Environment* const locale =
    testing::AddGlobalTestEnvironment(new TUtf8Locale);
} // namespace

TMariaDbServer& MariaDb() {
    return *server;
}

const std::string& MariaDbPassword() {
    return password;
}

OdbcQuery::OdbcQuery() {
    WriteAliases();
}

// Holds no user or password and ends without a semicolon, so callers append keys such as ;UID= or
// ;OPTION= themselves.
std::string OdbcQuery::MariaDbConnect() const {
    return "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + std::to_string(MariaDb().Port()) +
           ";DATABASE=vedrun";
}

// The further lines come last and must open a section of their own, or their keys would fall under
// MARIADBC.
void OdbcQuery::WriteAliases(const std::string& moreLines) {
    home.Write(".config/vedrun/aliases.ini",
               "[MARIADB]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = " + MariaDbConnect() +
                   ";OPTION=67108864\n"
                   "[MARIADB1]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = " +
                   MariaDbConnect() +
                   "\n"
                   "[PGODBC]\nDRIVER = ODBC\nUSER NAME = drovik\n"
                   "CONNECT = DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" +
                   std::to_string(Cluster().Port()) +
                   ";DATABASE=vedrun\n"
                   "[SQLITEODBC]\nDRIVER = ODBC\nCONNECT = DRIVER={SQLite3};Database=" +
                   (home / "odbc.sqlite").string() +
                   "\n"
                   "[MARIADBC]\nDRIVER = MARIADB\nUSER NAME = drovik\nSERVER = 127.0.0.1:" +
                   std::to_string(MariaDb().Port()) + "\nDATABASE = vedrun\n" + moreLines);
}

void OdbcQuery::Use(const std::string& alias) {
    db.Close();
    db.SetAliasName(alias);
    // The prefix covers MARIADB, MARIADB1 and MARIADBC; other names, GALERA for one, get the other
    // password, so a test that needs its own sets it after this call.
    Password = alias.starts_with("MARIADB") ? MariaDbPassword() : DrovikPassword();
    logins.clear();
}

const std::vector<std::string>& OdbcQuery::Engines() {
    // MARIADBC is left out, since it does not go through ODBC.
    static const std::vector<std::string> aliases = {"MARIADB", "MARIADB1", "PGODBC", "SQLITEODBC"};
    return aliases;
}
