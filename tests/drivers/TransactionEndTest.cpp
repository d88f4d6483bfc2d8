// Commit and rollback of the session's transaction, on every way that writes, judged by the
// engine's own client.

#include "DriverSuite.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using TransactionEnd = DriverSuite;
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, TransactionEnd, testing::ValuesIn(WritingWays()), WayName);

// They end the transaction the user's BEGIN opened, which is open until then and idle after:
// as the engine tells, or where it does not (ODBC), as the words of what ran do.
TEST_P(TransactionEnd, CommitAndRollbackEndTheTransactionTheTextOpened) {
    Exec("DROP TABLE IF EXISTS cf_t; CREATE TABLE cf_t (x INT)");
    ASSERT_TRUE(db.Connection().EndsTransactions());
    const struct {
        bool commit;
        const char* kept;
    } cases[] = {{true, "1"}, {false, "1"}, {true, "1\n3"}};
    int value = 0;
    for (const auto& c : cases) {
        Exec("BEGIN");
        Exec("INSERT INTO cf_t VALUES (" + std::to_string(++value) + ")");
        EXPECT_EQ(db.Transaction(), TTransactionState::Open);
        db.EndTransaction(c.commit);
        EXPECT_EQ(db.Transaction(), TTransactionState::Idle);
        EXPECT_EQ(Client("SELECT x FROM cf_t ORDER BY x;"), c.kept) << value;
    }
}
