#pragma once
#include "SqlDialect.h"

#include <string_view>

// What a statement does to the transaction, read from its words, for an engine that does not
// tell its transaction's state: the layer then judges what was kept from what it ran.
enum class TTransactionWord {
    None,      // neither opens nor ends one
    Opens,     // BEGIN (not a compound BEGIN NOT ATOMIC), START TRANSACTION, XA START, SAVEPOINT
               // (SQLite's opens one outside a transaction), ROLLBACK AND CHAIN
    Commits,   // COMMIT, END, XA COMMIT
    Chains,    // COMMIT AND CHAIN: commits, and opens the next one at once
    RollsBack, // ROLLBACK, XA ROLLBACK (not ROLLBACK TO a savepoint)
    Unknowable // SET … AUTOCOMMIT, CALL, EXECUTE: from here the layer cannot judge
};

TTransactionWord TransactionWord(std::string_view statement, const TSqlDialect& dialect);
