// Where a native MariaDB connection leads, what it says of writing, and the alias's TLS keys.

#include "MariaDbQueryFixture.h"

namespace {
using MariaDbPlace = MariaDbQuery;

std::string At(const std::string& database) {
    return "127.0.0.1:" + std::to_string(MariaDb().Port()) + "/" + database;
}
} // namespace

// A server set read only, or a session whose transactions are, can only read.
TEST_F(MariaDbPlace, ThePlaceIsHostPortAndDatabaseAndSaysWhereItOnlyReads) {
    const struct {
        std::string set;
        std::string reset;
        bool readOnly;
    } cases[] = {
        {"", "", false},
        {"SET GLOBAL read_only = 1;", "SET GLOBAL read_only = 0;", true},
        {"SET GLOBAL tx_read_only = 1;", "SET GLOBAL tx_read_only = 0;", true},
    };
    for (const auto& c : cases) {
        if (!c.set.empty())
            MariaDb().Sql(c.set);
        Use("MARIADBC");
        EXPECT_EQ(Value("SELECT 1"), "1");
        EXPECT_EQ(db.Place().Server, At("vedrun")) << c.set;
        EXPECT_EQ(db.Place().ReadOnly, c.readOnly) << c.set;
        EXPECT_EQ(Client("SELECT @@global.read_only OR @@global.tx_read_only;"),
                  c.readOnly ? "1" : "0");
        if (!c.reset.empty())
            MariaDb().Sql(c.reset);
    }
}

// The session's own setting shows after the command that made it, as the server reads it.
TEST_F(MariaDbPlace, TheSessionsReadOnlySettingShowsAfterTheCommand) {
    const struct {
        std::string statement;
        bool readOnly;
    } cases[] = {
        {"SET SESSION TRANSACTION READ ONLY", true},
        {"SET SESSION TRANSACTION READ WRITE", false},
        {"SET SESSION tx_read_only = 1", true},
        {"SET TRANSACTION READ WRITE", true}, // the next transaction only
        {"SET @@session.tx_read_only = 0", false},
    };
    for (const auto& c : cases) {
        Exec(c.statement);
        EXPECT_EQ(db.Place().ReadOnly, c.readOnly) << c.statement;
        EXPECT_EQ(Value("SELECT @@session.tx_read_only"), c.readOnly ? "1" : "0") << c.statement;
    }
}

// After USE the session is elsewhere; a session the server ends comes back there, as the
// mariadb client's does, and the note says so.
TEST_F(MariaDbPlace, AReconnectComesBackToTheDatabaseOfTheLastUse) {
    MariaDb().Sql("CREATE DATABASE IF NOT EXISTS drugje; GRANT ALL ON drugje.* TO "
                  "drovik@'127.0.0.1';");
    Exec("USE drugje");
    MariaDb().Sql("KILL " + Value("SELECT CONNECTION_ID()") + ";");
    const std::string message = ErrorOf([&] { Exec("DO 1"); }).Message();
    EXPECT_NE(message.find("Ponovno povezano z " + At("drugje") + "."), std::string::npos)
        << message;
    EXPECT_EQ(db.Place().Server, At("drugje"));
    EXPECT_EQ(Value("SELECT DATABASE()"), "drugje");
    EXPECT_EQ(logins.size(), 1u);
}

// Keys the driver cannot take are refused, naming the alias and the key; a TLS mode that the
// server cannot meet fails the connect in the library's words.
TEST_F(MariaDbPlace, TheAliasKeysAreReadOrRefusedByName) {
    ASSERT_EQ(Client("SELECT @@have_ssl;"), "DISABLED"); // the test server offers no TLS
    const std::string server = "SERVER = 127.0.0.1:" + std::to_string(MariaDb().Port()) + "\n";
    const struct {
        std::string keys;
        std::string message; // a part of the failure; empty: it connects
    } cases[] = {
        {server + "SSL MODE = DISABLED\n", ""},
        {server + "SSL MODE = SOMETIMES\n",
         "Alias 'KEYS': SSL MODE is 'SOMETIMES'; it takes DISABLED, REQUIRED, VERIFY_CA or "
         "VERIFY_IDENTITY"},
        {server + "SSL MODE = REQUIRED\n", "requires TLS, but 127.0.0.1:"},
        {server + "SSL MODE = VERIFY_CA\n", "SSL is required, but the server does not support it"},
        {server + "SSL MODE = DISABLED\nSSL CA = /etc/ssl/certs/ca-certificates.crt\n",
         "Alias 'KEYS': SSL MODE is DISABLED, yet the alias names TLS files"},
        {"SERVER = 127.0.0.1:70000\n", "Alias 'KEYS': SERVER names a port that is not a number"},
        {"", "Alias 'KEYS': SERVER is missing"},
        {"SERVER = 127.0.0.1:" + std::to_string(MariaDb().Port()) + ",:5\n",
         "Alias 'KEYS': SERVER names a server without a host"},
    };
    for (const auto& c : cases) {
        WriteAliases("[KEYS]\nDRIVER = MARIADB\nUSER NAME = drovik\nDATABASE = vedrun\n" + c.keys);
        Use("KEYS");
        Password = MariaDbPassword();
        if (c.message.empty()) {
            EXPECT_EQ(Value("SELECT 'in'"), "in") << c.keys;
            continue;
        }
        const std::string message = ErrorOf([&] { Value("SELECT 1"); }).Message();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.keys << "\n" << message;
        EXPECT_FALSE(db.Connected()) << c.keys;
    }
}

// The place is asked after every command; the asking leaves what the session tells of its last
// statement as it was, so the next command reads what the client's next statement reads.
TEST_F(MariaDbPlace, AskingThePlaceLeavesTheLastStatementsFiguresAsTheyWere) {
    MariaDb().Sql("USE vedrun; DROP TABLE IF EXISTS f; CREATE TABLE f (n INT, t VARCHAR(2)); "
                  "INSERT INTO f VALUES (1, 'a'), (2, 'b'), (3, 'c'); GRANT ALL ON vedrun.f TO "
                  "drovik@'127.0.0.1';");
    const struct {
        std::string statement;
        std::string asked;
    } cases[] = {
        {"UPDATE f SET n = n + 1 WHERE n > 1", "ROW_COUNT()"},
        {"SELECT SQL_CALC_FOUND_ROWS n FROM f LIMIT 1", "FOUND_ROWS()"},
        {"INSERT IGNORE INTO f VALUES (4, 'predolgo')", "@@warning_count"},
    };
    for (const auto& c : cases) {
        const std::string expected = Client(c.statement + ";\nSELECT " + c.asked + ";");
        Exec(c.statement);
        EXPECT_EQ(Value("SELECT " + c.asked), expected.substr(expected.rfind('\n') + 1))
            << c.statement;
    }
}
