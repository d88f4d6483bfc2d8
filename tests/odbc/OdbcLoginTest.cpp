/*
 * Checks how opening a connection by alias asks for a login, carries the password to the server
 * and reports a failure. Each test picks an alias with Use, which closes the connection, resets
 * Password and clears logins, so a test's own Password has to be set after it. Opening then asks
 * for a login where the alias has a USER NAME, and logins records what was asked. Tests that need
 * further aliases write the alias file before they call Use.
 */
#include "OdbcQueryFixture.h"

#include "ServerTools.h"
#include "SilentListener.h"

#include <cstdlib>

namespace {
using OdbcLogin = OdbcQuery;
} // namespace

TEST_F(OdbcLogin, PasswordsWithLettersAndBracesReachTheServerAsTyped) {
    // The password holds characters that have a meaning in an ODBC connection string: sent bare,
    // it would end at the semicolon, and x= would read as a key of its own.
    Cluster().CreateLoginRole("mojca", "žabčšđ};x={");
    const struct {
        std::string alias;
        std::string userName; // empty: the offered drovik
        std::string password;
        std::string sql;
        std::string user;
    } cases[] = {
        {"MARIADB", "", MariaDbPassword(), "SELECT CURRENT_USER()", "drovik@127.0.0.1"},
        {"PGODBC", "", DrovikPassword(), "SELECT current_user", "drovik"},
        {"PGODBC", "mojca", "žabčšđ};x={", "SELECT current_user", "mojca"},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        // Use does not reset UserName, so each case sets it, the empty ones too.
        UserName = c.userName;
        Password = c.password;
        db.Open();
        ASSERT_EQ(logins.size(), 1u) << c.alias;
        EXPECT_EQ(logins[0].databaseName, "DBVEDRUN");
        // This is the name the login offered, so it stays drovik even where mojca is typed; the
        // server's own answer below shows who got in.
        EXPECT_EQ(logins[0].userName, "drovik");
        EXPECT_EQ(Value(c.sql), c.user) << c.alias;
    }
}

TEST_F(OdbcLogin, AWrongPasswordLeavesTheConnectionClosedWithTheDriversText) {
    Use("MARIADB");
    Password = "wrong";
    const EDatabaseError error = ErrorOf([&] { db.Open(); });
    EXPECT_NE(error.Message().find("Access denied for user 'drovik'@'127.0.0.1'"),
              std::string::npos)
        << error.Message();
    // The SQLSTATE for a refused authorization: the driver's code has to arrive beside its text.
    EXPECT_EQ(error.EngineCode(), "28000");
    EXPECT_FALSE(db.Connected());
}

TEST_F(OdbcLogin, ACancelledLoginFailsTheOpening) {
    Use("PGODBC");
    Cancel = true;
    // The message names the connection, DBVEDRUN, not the alias PGODBC.
    EXPECT_EQ(ErrorOf([&] { db.Open(); }).Message(), "Cannot connect to database 'DBVEDRUN'");
    EXPECT_FALSE(db.Connected());
}

TEST_F(OdbcLogin, AnAliasWithoutUserNameOpensWithoutLogin) {
    // The connection string or the data source then says everything, a password too.
    home.Write(".odbc.ini", "[vedrun_maria]\nDriver = MariaDB Unicode\nServer = 127.0.0.1\n"
                            "Port = " +
                                std::to_string(MariaDb().Port()) +
                                "\nDatabase = vedrun\nUser = drovik\n");
    // Inside braces only a closing brace is doubled: the password's end };{=x is written }};{=x,
    // and one more } closes the value.
    WriteAliases("[MARIAPWD]\nDRIVER = ODBC\nCONNECT = " + MariaDbConnect() + ";UID=drovik;PWD={" +
                 "Žabji kruh čšž}};{=x" +
                 "}\n"
                 "[MARIADSN]\nDRIVER = ODBC\nCONNECT = DSN=vedrun_maria;PWD={" +
                 "Žabji kruh čšž}};{=x" + "}\n");
    struct TUserDataSources { // unixODBC finds them by the account's home, not by HOME
        // Set before the loop opens anything; the destructor removes the variable when the test
        // ends, so later tests do not read this home's data sources.
        explicit TUserDataSources(const std::string& path) { ::setenv("ODBCINI", path.c_str(), 1); }
        ~TUserDataSources() { ::unsetenv("ODBCINI"); }
    } dataSources((home / ".odbc.ini").string());
    for (const std::string alias : {"SQLITEODBC", "MARIAPWD", "MARIADSN"}) {
        Use(alias);
        EXPECT_EQ(Value("SELECT 'in'"), "in") << alias;
        EXPECT_TRUE(logins.empty()) << alias;
    }
}

TEST_F(OdbcLogin, AServerThatCannotBeReachedFailsWithTheDriversMessage) {
    WriteAliases("[TDS]\nDRIVER = ODBC\nCONNECT = DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" +
                 std::to_string(FreeLoopbackPort()) +
                 ";DATABASE=sales;TDS_Version=7.4;ClientCharset=UTF-8\n"
                 "[NOCONNECT]\nDRIVER = ODBC\n"
                 "[NODSN]\nDRIVER = ODBC\nCONNECT = DSN=vedrun_none\n");
    // The message is only the start of the expected text. NOCONNECT fails on the alias itself,
    // with no driver asked, so its SQLSTATE is empty; IM002 comes from the driver manager, which
    // knows no such data source.
    const struct {
        std::string alias;
        std::string message;
        std::string sqlState;
    } cases[] = {
        {"TDS", "Unable to connect: Adaptive Server is unavailable or does not exist", "08S01"},
        {"NOCONNECT", "Alias 'NOCONNECT' has no CONNECT key with its ODBC connection string", ""},
        {"NODSN", "Data source name not found", "IM002"},
    };
    for (const auto& c : cases) {
        Use(c.alias);
        const EDatabaseError error = ErrorOf([&] { db.Open(); });
        EXPECT_TRUE(error.Message().starts_with(c.message)) << c.alias << ": " << error.Message();
        EXPECT_EQ(error.EngineCode(), c.sqlState) << c.alias;
        EXPECT_FALSE(db.Connected());
        EXPECT_TRUE(logins.empty()) << c.alias;
    }
}

// How a server that never answers is given up is in the driver suite; here, the key itself.
TEST_F(OdbcLogin, AConnectTimeoutThatIsNoNumberIsRefusedBeforeConnecting) {
    // Made before the alias, which needs its port.
    const TSilentListener silent;
    WriteAliases("[BADTIMEOUT]\nDRIVER = POSTGRES\nCONNECT TIMEOUT = soon\n"
                 "CONNECT = host=127.0.0.1 port=" +
                 std::to_string(silent.Port()) + "\n");
    Use("BADTIMEOUT");
    EXPECT_EQ(ErrorOf([&] { db.Open(); }).Message(),
              "Alias 'BADTIMEOUT' has CONNECT TIMEOUT=soon; give a whole number of seconds "
              "greater than 0");
    EXPECT_FALSE(db.Connected());
}

TEST_F(OdbcLogin, TheQuotingKnownBeforeConnectingIsTheOneTheEngineGives) {
    WriteAliases("[DSNONLY]\nDRIVER = ODBC\nCONNECT = DSN=vedrun_none\n");
    for (const std::string& alias : Engines()) {
        Use(alias);
        // Taken while the connection is still closed, so it rests on the alias alone. The check
        // after opening compares addresses: both must be the same dialect object, not merely equal
        // ones.
        const TSqlDialect* before = &db.Dialect();
        db.Open();
        EXPECT_EQ(before, &db.Connection().Dialect()) << alias;
    }
    // A data source names no driver: the standard's quoting, with ? as a marker.
    Use("DSNONLY");
    // Nothing is opened here, so the data source need not exist.
    EXPECT_FALSE(db.Dialect().BracketNames || db.Dialect().BacktickNames ||
                 db.Dialect().HashComments || db.Dialect().DollarQuotes);
    EXPECT_TRUE(db.Dialect().QuestionMarkers);
}
