/*
 * Checks which user, password and settings a connection ends up with, and how a refused or
 * cancelled login fails. The fixture's login hook stands in for the dialog: it answers from
 * Password, UserName and Cancel and notes each request in logins. The hook reads those fields when
 * it is called, so a test sets them, or rewrites the alias file, before the opening that should
 * use them.
 */
#include "PgQueryFixture.h"

#include <cstdlib>

namespace {
using PgLogin = PgQuery;
} // namespace

TEST_F(PgLogin, TheLoginOffersTheDatabasesUserNameAndWinsOverTheConnectString) {
    // The login's user and password, and our client encoding, win over the connection string's.
    home.Write(".config/vedrun/aliases.ini",
               "[PGTEST]\nDRIVER = postgres\nUSER NAME = postgres\nCONNECT = " +
                   Cluster().ConnectString("vedrun") +
                   " user=nobody password=wrong client_encoding=LATIN2\n");
    db.Open();
    // An ASSERT, because the next lines index the first entry.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].databaseName, "DBVEDRUN");
    // The name offered comes from the database's own parameters, not from the alias's USER NAME,
    // which is postgres here.
    EXPECT_EQ(logins[0].userName, "drovik");
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(Value("SELECT current_user"), "drovik");
    EXPECT_EQ(Value("SHOW client_encoding"), "UTF8");
}

TEST_F(PgLogin, AWrongPasswordLeavesTheConnectionClosedWithTheServersText) {
    Password = "wrong";
    const EDatabaseError error = ErrorOf([&] { db.Open(); });
    EXPECT_NE(error.Message().find("password authentication failed for user \"drovik\""),
              std::string::npos)
        << error.Message();
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.AliasName(), "PGTEST");
}

TEST_F(PgLogin, ACancelledLoginFailsTheOpeningAndTheQueryThatNeededIt) {
    Cancel = true;
    EXPECT_EQ(ErrorOf([&] { db.Open(); }).Message(), "Cannot connect to database 'DBVEDRUN'");
    EXPECT_FALSE(db.Connected());
    // The query tries to open the closed database by itself, so the login is asked for a second
    // time and logins ends at 2.
    EXPECT_EQ(ErrorOf([&] { Open("SELECT 1"); }).Message(),
              "Cannot connect to database 'DBVEDRUN'");
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(logins.size(), 2u);
}

TEST_F(PgLogin, PasswordsReachTheServerAsTheyWereTyped) {
    const struct {
        std::string role;
        std::string password;
    } cases[] = {
        {"mojca", "žabčšđ"},
        {"tine", "a b'c=d\\ \"e\" f='g"}, // would break a spliced connection string
    };
    for (const auto& c : cases) {
        Cluster().CreateLoginRole(c.role, c.password);
        UserName = c.role;
        Password = c.password;
        // Without closing, the second case would still run in mojca's session and current_user
        // would not be tine.
        db.Close();
        db.Open();
        EXPECT_EQ(Value("SELECT current_user"), c.role);
    }
}

TEST_F(PgLogin, ConnectNamesAServiceOfTheServiceFile) {
    home.Write("pg_service.conf", "[vedrun_test]\nhost=127.0.0.1\nport=" +
                                      std::to_string(Cluster().Port()) + "\ndbname=vedrun\n");
    home.Write(".config/vedrun/aliases.ini",
               "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = service=vedrun_test\n");
    // libpq looks up PGSERVICEFILE when it connects, so the variable must be set before the
    // opening. The destructor removes it on every way out of the test, so later tests in the
    // process do not see it.
    struct TServiceFile {
        explicit TServiceFile(const std::string& path) {
            ::setenv("PGSERVICEFILE", path.c_str(), 1);
        }
        ~TServiceFile() { ::unsetenv("PGSERVICEFILE"); }
    } serviceFile((home / "pg_service.conf").string());
    db.Open();
    EXPECT_EQ(Value("SELECT current_database()"), "vedrun");
}
