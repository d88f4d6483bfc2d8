/*
 * Runs SQL texts that fail and checks the whole text of the error raised: the server's message in
 * libpq's layout, then, when other statements came before the failing one, a line that counts them
 * and says what became of their work. The expected server part mostly comes from sending the same
 * text over a second, plain libpq connection, so a text must leave nothing committed for that
 * comparison to hold. Texts that do commit are checked by the end of their message and by reading
 * the table from another session.
 */
#include "PgQueryFixture.h"

#include <libpq-fe.h>

#include <memory>

namespace {
// Errors as the server and libpq's own layout give them, beside the layer's; the table tv lives
// for one test.
class PgErrorMessage : public PgQuery {
protected:
    PgErrorMessage() {
        Exec("CREATE TABLE tv (id int PRIMARY KEY, name text); INSERT INTO tv VALUES (1, 'a')");
    }
    // The server refuses DROP in an aborted transaction, so a test that opens one has to roll it
    // back before it ends.
    ~PgErrorMessage() override { Exec("DROP TABLE tv"); }

    // What psql prints for the text sent whole (a line short enough to show whole), without its
    // "ERROR:  " and its last line break.
    static std::string LibpqMessage(const std::string& sql) {
        // The same encoding matters for the caret under the LINE text, which libpq places by
        // characters and not by bytes, as with 'čšž' below.
        const std::string connect =
            Cluster().ConnectString("vedrun") +
            " user=drovik client_encoding=UTF8 password=" + DrovikPassword();
        // Closing the connection also makes the server undo a transaction the text left open, such
        // as one begun by BEGIN.
        const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(connect.c_str()),
                                                                PQfinish);
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()),
                                                                   PQclear);
        std::string message = PQresultErrorMessage(result.get());
        EXPECT_TRUE(message.starts_with("ERROR:  ")) << message;
        message = message.substr(8);
        while (message.ends_with('\n'))
            message.pop_back();
        return message;
    }

    // psql fails unless tv holds exactly these ids, in order.
    static void ExpectIds(const std::string& ids) {
        // This session is not the one under test, so it sees committed rows only. The ids are
        // compared as text and must be written as string_agg joins them: ascending, with commas
        // and no spaces, as in "1,2".
        EXPECT_NO_THROW(Cluster().Sql("\\c vedrun\nDO $$ BEGIN IF (SELECT string_agg(id::text, ',' "
                                      "ORDER BY id) FROM tv) <> '" +
                                      ids +
                                      "' THEN RAISE EXCEPTION 'tv holds other rows'; END IF; "
                                      "END $$;"))
            << ids;
    }
};
} // namespace

TEST_F(PgErrorMessage, TheServersWholeMessageAsPsqlLaysItOut) {
    // Each text is a single statement, so no line about earlier statements may follow and the
    // messages must match exactly. Between them they cover DETAIL, HINT and a position behind a
    // tab and multibyte letters.
    const std::string cases[] = {
        "INSERT INTO tv VALUES (1, 'again')",
        "SELECT nme FROM tv",
        "SELECT 'čšž',\tnosuch\n  FROM tv",
        "DO $$BEGIN RAISE EXCEPTION 'stop' USING DETAIL = 'why', HINT = 'what'; END$$",
        "UPDATE tv SET id = 'x'",
    };
    for (const std::string& sql : cases)
        EXPECT_EQ(ErrorOf([&] { Exec(sql); }).Message(), LibpqMessage(sql)) << sql;
    const EDatabaseError duplicate = ErrorOf([&] { Exec(cases[0]); });
    // Written out in full, so that this check does not rest on LibpqMessage.
    EXPECT_EQ(duplicate.Message(), "duplicate key value violates unique constraint \"tv_pkey\"\n"
                                   "DETAIL:  Key (id)=(1) already exists.");
    EXPECT_EQ(duplicate.EngineCode(), "23505");
}

TEST_F(PgErrorMessage, AFailurePartWaySaysWhichStatementAndWhatTheServerKept) {
    const struct {
        std::string sql;
        std::string last; // the line after the server's message
        std::string rows; // what tv holds afterwards
    } cases[] = {
        {"INSERT INTO tv VALUES (2, 'b');\nINSERT INTO nosuch VALUES (2);\n"
         "INSERT INTO tv VALUES (3, 'c')",
         "Statement 2, on line 2, failed; the statement before it was carried out, but the "
         "engine rolled back its work with the failed transaction",
         "1"},
        {"INSERT INTO tv VALUES (2, 'b');\nSELECT 1;\nINSRT INTO tv VALUES (3, 'c')",
         "Statement 3, on line 3, failed; the 2 statements before it were carried out, but the "
         "engine rolled back their work with the failed transaction",
         "1"},
        {"CREATE FUNCTION two() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\n"
         "  SELECT 2;\nEND;\nINSERT INTO tv VALUES (2, 'b');\nINSERT INTO nosuch VALUES (2)",
         "Statement 3, on line 7, failed; the 2 statements before it were carried out, but the "
         "engine rolled back their work with the failed transaction",
         "1"},
        {"BEGIN;\nINSERT INTO tv VALUES (2, 'b');\nSELECT 1 / 0",
         "Statement 3, on line 3, failed; the 2 statements before it were carried out in a "
         "transaction that the engine has aborted: ROLLBACK ends it",
         "<aborted>"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { Exec(c.sql); }).Message();
        // The text runs a second time here, which works only because the first run was rolled
        // back. Had it kept id 2, the second run would report a duplicate key instead.
        EXPECT_EQ(message, LibpqMessage(c.sql) + "\n" + c.last) << c.sql;
        // "<aborted>" is a marker, not a value of the table: the session refuses even SELECT 1
        // until ROLLBACK, after which only row 1 is left.
        if (c.rows == "<aborted>") {
            EXPECT_EQ(ErrorOf([&] { Exec("SELECT 1"); }).EngineCode(), "25P02");
            Exec("ROLLBACK");
        }
        EXPECT_EQ(Value("SELECT string_agg(id::text, ',' ORDER BY id) FROM tv"),
                  c.rows == "<aborted>" ? "1" : c.rows)
            << c.sql;
    }
    // "Open" runs the statements before the last as a text of their own.
    EXPECT_EQ(
        ErrorOf([&] { Open("INSERT INTO tv VALUES (4, 'd');\nSELECT * FROM nosuch"); }).Message(),
        "relation \"nosuch\" does not exist\nLINE 2: SELECT * FROM nosuch\n"
        "                      ^\nStatement 2, on line 2, failed; the statement before it "
        "was carried out");
    // The row outlives the failure because its INSERT ran apart from the SELECT, which is why the
    // message above speaks of no rollback.
    EXPECT_EQ(Value("SELECT count(*) FROM tv WHERE id = 4"), "1");
}

// Statements through a COMMIT the text passed stay committed whatever fails after it.
TEST_F(PgErrorMessage, AFailureAfterACommitSaysWhichStatementsWereCommitted) {
    // The COMMIT counts among the committed statements. In the first text, statements 1 and 2 are
    // kept, while 3 shares a new implicit transaction with the failing 4 and is lost with it.
    const struct {
        std::string sql;
        std::string last; // the line after the server's message
    } cases[] = {
        {"INSERT INTO tv VALUES (2, 'b'); COMMIT; INSERT INTO tv VALUES (3, 'c'); SELECT 1 / 0",
         "Statement 4, on line 1, failed; of the 3 statements before it, the first 2 were "
         "committed; the last one was carried out, but the engine rolled back its work with the "
         "failed transaction"},
        {"INSERT INTO tv VALUES (2, 'b');\nCOMMIT;\nSELECT 1 / 0",
         "Statement 3, on line 3, failed; the 2 statements before it were committed"},
        {"INSERT INTO tv VALUES (2, 'b'); COMMIT; BEGIN; INSERT INTO tv VALUES (3, 'c');\n"
         "SELECT 1 / 0",
         "Statement 5, on line 2, failed; of the 4 statements before it, the first 2 were "
         "committed; the last 2 were carried out in a transaction that the engine has aborted: "
         "ROLLBACK ends it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Every text commits id 2, so without this the next one would stop at its first INSERT
        // with a duplicate key and never reach the division.
        Exec("DELETE FROM tv WHERE id > 1");
        const std::string message = ErrorOf([&] { Exec(c.sql); }).Message();
        // LibpqMessage cannot serve here, since a second run would collide with the committed id
        // 2.
        EXPECT_TRUE(message.ends_with("division by zero\n" + c.last)) << message;
        Exec("ROLLBACK"); // ends the aborted transaction; elsewhere only warns
        ExpectIds("1,2");
    }
    // "Open" runs the statements before the last as a text of their own.
    Exec("DELETE FROM tv WHERE id > 1");
    // The BEGIN goes out with the earlier statements but its transaction is still open when the
    // SELECT fails, so id 3 is lost, unlike id 4 in the test before.
    const std::string message =
        ErrorOf([&] {
            Open("INSERT INTO tv VALUES (2, 'b'); COMMIT; BEGIN; INSERT INTO tv VALUES (3, 'c');\n"
                 "SELECT * FROM nosuch");
        }).Message();
    EXPECT_TRUE(message.ends_with("\nStatement 5, on line 2, failed; of the 4 statements before "
                                  "it, the first 2 were committed; the last 2 were carried out in "
                                  "a transaction that the engine has aborted: ROLLBACK ends it"))
        << message;
    Exec("ROLLBACK");
    ExpectIds("1,2");
}
