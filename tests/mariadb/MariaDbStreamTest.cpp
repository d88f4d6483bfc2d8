// A native MariaDB result that ends in a failure keeps the rows the server sent before it and
// says so; the mariadb client, reading as it comes (--quick), is the judge of those rows.

#include "MariaDbQueryFixture.h"
#include "QueryRows.h"

#include <functional>

namespace {
using MariaDbStream = MariaDbQuery;

// A function that fails on row `n` of a result, as a statement killed or a bad value does.
void MakeFailingAt(int n) {
    MariaDb().Sql("USE vedrun; DROP FUNCTION IF EXISTS vrstica;\nDELIMITER //\nCREATE FUNCTION "
                  "vrstica(n INT) RETURNS INT DETERMINISTIC BEGIN IF n = " +
                  std::to_string(n) +
                  " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vrstica ni dobra'; END IF; "
                  "RETURN n; END//\nDELIMITER ;\nGRANT EXECUTE ON FUNCTION vedrun.vrstica TO "
                  "drovik@'127.0.0.1';");
}

std::string SessionOf(const std::string& statementStart) {
    return MariaDb().Query("SELECT id FROM information_schema.processlist WHERE user = 'drovik' "
                           "AND info LIKE '" +
                           statementStart + "%';");
}
} // namespace

// The failure comes after the rows before it, which are all kept, never shown as the whole
// result; the session stays for the next command, or, killed, the next command connects again.
TEST_F(MariaDbStream, AResultThatFailsMidwayKeepsTheRowsBeforeItAndSaysSo) {
    MakeFailingAt(5000);
    const struct {
        std::string sql;
        std::function<void()> fail; // done once the first rows came
        std::string message;
        bool sameSession;
    } cases[] = {
        {"SELECT vrstica(seq), REPEAT('x', 50) FROM seq_1_to_10000", [] {}, "vrstica ni dobra",
         true},
        {"SELECT seq FROM seq_1_to_1000000000",
         [] { MariaDb().Sql("KILL QUERY " + SessionOf("SELECT seq FROM seq_1_to_1000000000")); },
         "Query execution was interrupted", true},
        {"SELECT seq FROM seq_1_to_1000000000",
         [] { MariaDb().Sql("KILL " + SessionOf("SELECT seq FROM seq_1_to_1000000000")); },
         "Ponovno povezano z", false},
    };
    for (const auto& c : cases) {
        const std::string session = Value("SELECT CONNECTION_ID()");
        Open(c.sql);
        ASSERT_GT(query.Rows().RowCount(), 0) << c.sql;
        c.fail();
        const std::string message = ErrorOf([&] {
                                        while (TakeRows(query, 100000)) {
                                        }
                                    }).Message();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.sql << "\n" << message;
        const int kept = query.Rows().RowCount();
        for (int row = 0; row < kept; ++row)
            ASSERT_EQ(query.Rows().Cell(row, 0).Text(), std::to_string(row + 1)) << c.sql;
        query.Close();
        EXPECT_EQ(Value("SELECT CONNECTION_ID()") == session, c.sameSession) << c.sql;
        EXPECT_EQ(Value("SELECT 'next'"), "next") << c.sql;
    }
    EXPECT_EQ(logins.size(), 1u);
}

// Of the failing result the client reads, each row before the failure is kept, none after.
TEST_F(MariaDbStream, TheRowsKeptAreTheRowsTheClientReadsBeforeTheFailure) {
    MakeFailingAt(500);
    Open("SELECT vrstica(seq) FROM seq_1_to_1000");
    ErrorOf([&] { query.FetchAll(); });
    EXPECT_EQ(std::to_string(query.Rows().RowCount()),
              Client("SELECT count(*) FROM seq_1_to_1000 WHERE seq < 500;"));
}

// A procedure's results: "Open" shows the first whole, frees the session of the others and
// says how many with rows the grid does not show; "Start" reads them all off, and the rows the
// procedure changed are counted.
TEST_F(MariaDbStream, AProcedureWithSeveralResultsLeavesTheSessionFree) {
    std::vector<std::string> messages;
    db.OnMessages = [&](const std::vector<TServerMessage>& more) {
        for (const TServerMessage& message : more)
            messages.push_back(message.Text);
    };
    MariaDb().Sql("USE vedrun; DROP TABLE IF EXISTS k; CREATE TABLE k (n INT); DROP PROCEDURE IF "
                  "EXISTS dva;\nDELIMITER //\nCREATE PROCEDURE dva() BEGIN SELECT seq FROM "
                  "seq_1_to_3000; INSERT INTO k SELECT seq FROM seq_1_to_7; SELECT 'drugi'; "
                  "END//\nDELIMITER ;\nGRANT EXECUTE ON PROCEDURE vedrun.dva TO "
                  "drovik@'127.0.0.1'; GRANT ALL ON vedrun.k TO drovik@'127.0.0.1';");
    Open("CALL dva()");
    query.FetchAll();
    EXPECT_EQ(std::to_string(query.Rows().RowCount()),
              Client("SELECT count(*) FROM seq_1_to_3000;"));
    query.Close();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Mreža kaže prvi rezultat klica; drugih rezultatov z vrsticami: 1."});
    EXPECT_EQ(Value("SELECT 'free'"), "free");
    messages.clear();
    EXPECT_EQ(Exec("CALL dva()"), 7);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Client("SELECT count(*) FROM k;"), "14");
    EXPECT_EQ(Value("SELECT 'free'"), "free");
}

// USE moves the place the driver tells at once, without a reconnect, on the same session.
TEST_F(MariaDbStream, ThePlaceFollowsUseAsTheServerTracksIt) {
    MariaDb().Sql("CREATE DATABASE IF NOT EXISTS drugje; GRANT ALL ON drugje.* TO "
                  "drovik@'127.0.0.1';");
    const std::string at = "127.0.0.1:" + std::to_string(MariaDb().Port()) + "/";
    const std::string session = Value("SELECT CONNECTION_ID()");
    for (const std::string database : {"drugje", "vedrun"}) {
        Exec("USE " + database);
        EXPECT_EQ(db.Place().Server, at + database);
        EXPECT_EQ(Value("SELECT DATABASE()"), database);
    }
    Exec("USE drugje;\nSELECT 1;\nUSE vedrun");
    EXPECT_EQ(db.Place().Server, at + "vedrun");
    EXPECT_EQ(Value("SELECT CONNECTION_ID()"), session);
}

// A million rows read to the end: each one there, in order, as the client counts and ends them.
TEST_F(MariaDbStream, AHugeResultReadToItsEndLosesNoRow) {
    const std::string sql = "SELECT seq, CONCAT('vrstica ', seq) FROM seq_1_to_1000000";
    Open(sql);
    query.FetchAll();
    EXPECT_FALSE(query.Truncated());
    const int rows = query.Rows().RowCount();
    ASSERT_EQ(std::to_string(rows), Client("SELECT count(*) FROM (" + sql + ") r;"));
    for (int row = 0; row < rows; ++row)
        if (query.Rows().Cell(row, 0).Text() != std::to_string(row + 1) ||
            query.Rows().Cell(row, 1).Text() != "vrstica " + std::to_string(row + 1))
            FAIL() << "row " << row + 1 << " is not there";
    EXPECT_EQ(query.Rows().Cell(rows - 1, 0).Text() + "\t" + query.Rows().Cell(rows - 1, 1).Text(),
              Client(sql + " ORDER BY seq DESC LIMIT 1;"));
}
