#pragma once
#include "SqlDialect.h"

#include <string_view>

// What a statement does to the transaction, read from its words, for an engine that does not
// tell its transaction's state: the layer then judges what was kept from what it ran.
enum class TTransactionWord {
    None,          // neither opens nor ends one
    Opens,         // BEGIN (not a compound BEGIN NOT ATOMIC), START TRANSACTION
    Ends,          // COMMIT, END, ROLLBACK (not ROLLBACK TO a savepoint)
    SetsAutocommit // SET … AUTOCOMMIT: from here the layer cannot judge
};

TTransactionWord TransactionWord(std::string_view statement, const TSqlDialect& dialect);
