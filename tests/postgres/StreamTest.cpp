#include "PgQueryFixture.h"
#include "QueryRows.h"

namespace {
// Rows without end, as far as a test can tell: reading it whole would never finish.
const std::string kEndless = "SELECT generate_series(1, 1000000000000) AS n";

class PgStream : public PgQuery {
protected:
    // The open query's rows are n = 1, 2, 3 … as far as they are fetched.
    void ExpectCounting() const {
        const auto rows = FetchedRows();
        // Rows are numbered from 0 and values from 1, so row 0 must hold 1; the first mismatch
        // ends the check.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] != std::vector<std::string>{std::to_string(i + 1)})
                return ADD_FAILURE() << "row " << i << " is " << rows[i][0];
    }
};
} // namespace

TEST_F(PgStream, AHugeResultIsReadInBlocksAndClosingItHalfReadFreesTheConnection) {
    Open(kEndless);
    EXPECT_EQ(query.Rows().RowCount(), TQuery::RowsReadOnOpen); // the open reads the first block
    for (int block = 0; block < 3; ++block)
        ASSERT_TRUE(TakeRows(query, 500));
    EXPECT_GE(query.Rows().RowCount(), TQuery::RowsReadOnOpen + 1500); // and more come meanwhile
    ExpectCounting();
    query.Close();
    EXPECT_EQ(Value("SELECT 'next'"), "next");
    EXPECT_EQ(Exec("CREATE TEMP TABLE t AS SELECT 1 AS x"), 1);
}

TEST_F(PgStream, AnErrorInTheFirstBlockFailsTheOpen) {
    // The divisor is 0 at g = 5, so the fifth row fails inside the block that the open itself
    // reads.
    EXPECT_EQ(ErrorOf([&] { Open("SELECT 1 / (5 - g) FROM generate_series(1, 10) g"); }).Message(),
              "division by zero");
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(Value("SELECT 'next'"), "next");
}

TEST_F(PgStream, AnErrorInTheMiddleOfTheRowsKeepsThoseReadAndFreesTheConnection) {
    // The divisor is 0 at n = 1000, past the first block: the open succeeds and 999 rows arrive
    // before the error.
    Open("SELECT 1000 / (1000 - n) FROM generate_series(1, 2000) n");
    EXPECT_EQ(ErrorOf([&] { TakeRows(query, 5000); }).Message(), "division by zero");
    EXPECT_EQ(query.Rows().RowCount(), 999);
    // A failed result counts as ended, so asking again gives false and does not raise the error a
    // second time.
    EXPECT_FALSE(TakeRows(query, 10));
    EXPECT_EQ(Value("SELECT 'next'"), "next");
}

TEST_F(PgStream, ALostServerFailsTheStatementAndTheNextOneConnectsAgain) {
    WritePgAlias(home, "CONNECT TIMEOUT = 1\n"); // the reconnect to the stopped server gives up
    const struct {
        std::string when;
        std::function<void()> start;
        std::function<void()> finish;
    } cases[] = {
        {"in the middle of a result",
         [&] {
             Open(kEndless);
             TakeRows(query, 100);
         },
         [&] {
             while (TakeRows(query, 10000)) { // rows already on their way come first
             }
         }},
        {"between statements", [&] { Value("SELECT 1"); }, [&] { Exec("SELECT 2"); }},
    };
    for (const auto& c : cases) {
        db.Close();
        logins.clear();
        c.start();
        Cluster().Stop("immediate");
        const std::string message = ErrorOf(c.finish).Message();
        EXPECT_NE(message.find("server closed the connection unexpectedly"), std::string::npos)
            << c.when << ": " << message;
        EXPECT_FALSE(db.Connected()) << c.when;
        Cluster().Start();
        EXPECT_EQ(Value("SELECT 'back'"), "back") << c.when;
        EXPECT_EQ(logins.size(), 2u) << c.when;
    }
}
