#pragma once
#include "SqlDialect.h"

#include <string>
#include <string_view>
#include <vector>

// A statement that "Start" on a production alias names before it runs: one that changes rows
// without a WHERE (UPDATE, DELETE, also in a WITH's body or under EXPLAIN ANALYZE), a MERGE that
// updates or deletes, any DROP (ALTER … DROP too) or TRUNCATE, and a DO block, whose body may
// change rows. Its line and its first line of text.
struct TRiskyStatement {
    int Line;
    std::string Text;
    bool operator==(const TRiskyStatement&) const = default;
};

// The text's risky statements in order, read through the dialect: a WHERE inside parentheses (a
// subquery), quoted text or a comment does not count, and a WITH's own query is its verb.
// Raises as ScanSql does for a client's line the layer does not run.
std::vector<TRiskyStatement> RiskyStatements(std::string_view sql, const TSqlDialect& dialect);
