// What a text of several statements does on the native driver: each statement goes alone, as
// its bytes, and the runner's promises hold; the mariadb client judges what the server kept.

#include "MariaDbQueryFixture.h"

#include <algorithm>

namespace {
using MariaDbScript = MariaDbQuery;
} // namespace

// The server's "near … at line n" is placed in the whole text: the statement's number and line,
// the line quoted with a caret under the text the server names.
TEST_F(MariaDbScript, ASyntaxErrorIsPlacedInTheWholeText) {
    const struct {
        std::string sql;
        std::string placed; // the end of the message
    } cases[] = {
        {"SELECT 1;\nSELECT\n  * FORM dual;",
         "near 'FORM dual' at line 2\nLINE 3:   * FORM dual;\n            ^\n"
         "Statement 2, on line 2, failed"},
        {"SELECT 1;\n\n  SELECT 2 +;\n",
         "near '' at line 1\nLINE 3:   SELECT 2 +;\n                     ^\n"
         "Statement 2, on line 3, failed"},
        {"/* a */ SELEC 1", "near 'SELEC 1' at line 1\nLINE 1: /* a */ SELEC 1\n"
                            "                ^"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { Exec(c.sql); }).Message();
        EXPECT_NE(message.find("You have an error in your SQL syntax"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.placed), std::string::npos) << c.sql << "\n" << message;
    }
}

// Bodies behind DELIMITER, code comments the server runs (the ODBC way refuses to open them),
// and a CALL whose results the client reads off.
TEST_F(MariaDbScript, ClientLinesBodiesAndCodeCommentsRunAsTheClientRunsThem) {
    Exec("DROP PROCEDURE IF EXISTS twice; DROP TABLE IF EXISTS d; CREATE TABLE d (x INT);\n"
         "DELIMITER //\n"
         "CREATE PROCEDURE twice(n INT) BEGIN INSERT INTO d VALUES (n); INSERT INTO d VALUES (n);"
         " SELECT count(*) FROM d; SELECT 'b'; END//\n"
         "DELIMITER ;\n"
         "CALL twice(4);\n/*!40101 INSERT INTO d VALUES (5) */;\n/*M!100100 CALL twice(6) */");
    EXPECT_EQ(Client("SELECT group_concat(x ORDER BY x) FROM d;"), "4,4,5,6,6");
    EXPECT_EQ(Value("/*!40101 SELECT 'code' */"), "code");
    EXPECT_EQ(Value("CALL twice(7)"), "7");
    EXPECT_EQ(Value("SELECT count(*) FROM d"), "7");
}

// A warning goes to the messages with the statement it came from, in the client's words.
TEST_F(MariaDbScript, WarningsReachTheMessagesWithTheirStatement) {
    std::vector<TServerMessage> messages;
    db.OnMessages = [&](const std::vector<TServerMessage>& more) {
        messages.insert(messages.end(), more.begin(), more.end());
    };
    Exec("SELECT 1;\nDROP TABLE IF EXISTS no_such_table");
    const std::string expected =
        Client("DROP TABLE IF EXISTS no_such_table; SHOW WARNINGS;"); // Note, 1051, the text
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Statement, 2);
    std::string level = expected.substr(0, expected.find('\t'));
    std::string rest = expected.substr(level.size() + 1);
    EXPECT_EQ(messages[0].Text, level + " (Code " + rest.substr(0, rest.find('\t')) +
                                    "): " + rest.substr(rest.find('\t') + 1));
}

// A failure part-way says which statement failed and that those before it were committed, and
// the transaction of a BEGIN is left open, as the server's status says.
TEST_F(MariaDbScript, AFailureSaysWhatTheServerKept) {
    Exec("DROP TABLE IF EXISTS k; CREATE TABLE k (x INT PRIMARY KEY)");
    const std::string autocommitted =
        ErrorOf([&] { Exec("INSERT INTO k VALUES (1);\nINSERT INTO k VALUES (1)"); }).Message();
    EXPECT_NE(autocommitted.find("Duplicate entry '1'"), std::string::npos) << autocommitted;
    EXPECT_NE(autocommitted.find("Statement 2, on line 2, failed; "), std::string::npos)
        << autocommitted;
    EXPECT_EQ(Client("SELECT count(*) FROM k;"), "1");
    EXPECT_EQ(db.Connection().Transaction(), TTransactionState::Idle);
    Exec("BEGIN; INSERT INTO k VALUES (2)");
    EXPECT_EQ(db.Connection().Transaction(), TTransactionState::Open);
    EXPECT_EQ(Client("SELECT count(*) FROM k;"), "1"); // not yet committed
    Exec("COMMIT");
    EXPECT_EQ(db.Connection().Transaction(), TTransactionState::Idle);
    EXPECT_EQ(Client("SELECT count(*) FROM k;"), "2");
}

// A dump's BLOBs are raw bytes between quotes (no --hex-blob), every byte value among them: the
// restore holds them byte for byte, through "Start" and through the file run.
TEST_F(MariaDbScript, ADumpWithRawBlobsIsRestoredByteForByte) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    MariaDb().Sql("DROP DATABASE IF EXISTS blobs; CREATE DATABASE blobs CHARACTER SET utf8mb4;"
                  "CREATE TABLE blobs.b (n INT PRIMARY KEY, v LONGBLOB);"
                  "INSERT INTO blobs.b VALUES (1, UNHEX('" +
                  Hex(all) + "')), (2, UNHEX('" + Hex(all + all.substr(0, 128)) +
                  "')), (3, UNHEX('C3A9FF00275C22'));");
    const std::string dump = MariaDb().Dump("blobs", {"--skip-dump-date"});
    ASSERT_NE(dump.find(std::string("\xFF", 1)), std::string::npos) << "no raw bytes in the dump";
    const std::string expected = Client("SELECT n, HEX(v) FROM blobs.b ORDER BY n;");
    const auto ways = Ways(); // "Start", then the file run
    for (std::size_t way = 0; way < ways.size(); ++way) {
        Exec("DROP TABLE IF EXISTS b");
        EXPECT_EQ(ways[way](dump), 3) << way;
        EXPECT_EQ(Client("SELECT n, HEX(v) FROM b ORDER BY n;"), expected) << way;
    }
}

// A text that sets the session's character set has its bytes taken in it, as they stand, as the
// client takes a file's; what is read back in it comes as the client reads it.
TEST_F(MariaDbScript, SetNamesIsObeyedByTheBytesSentAndThoseReadBack) {
    const std::string insert = "INSERT INTO t VALUES (1, 'Čšž Łő'), (2, '\xC8\xB9\xBE');";
    MariaDb().Sql("USE vedrun; DROP TABLE IF EXISTS t; CREATE TABLE t (n INT, c VARCHAR(20)) "
                  "CHARACTER SET utf8mb4; GRANT ALL ON vedrun.t TO drovik@'127.0.0.1';"
                  "SET NAMES latin2;" +
                  insert + "SET NAMES utf8mb4;");
    const std::string expected = Client("SELECT n, HEX(c) FROM t ORDER BY n;");
    const std::string read = Client("SET NAMES latin2; SELECT c FROM t ORDER BY n;");
    const auto ways = Ways();
    for (std::size_t way = 0; way < ways.size(); ++way) {
        Exec("DELETE FROM t");
        ways[way]("SET NAMES latin2;\n" + insert);
        EXPECT_EQ(Client("SELECT n, HEX(c) FROM t ORDER BY n;"), expected) << way;
    }
    Exec("SET NAMES latin2");
    Open("SELECT c FROM t ORDER BY n");
    ASSERT_EQ(query.Rows().RowCount(), 2);
    EXPECT_EQ(std::string(query.Rows().Cell(0, 0).Bytes) + "\n" +
                  std::string(query.Rows().Cell(1, 0).Bytes),
              read);
}
