#pragma once
#include "Query.h"
#include "Strings.h"

#include <string>

// Replaces the query's SQL text with the lines of text, as a user's editor text reaches it.
inline void SetSqlText(TQuery& query, const std::string& text) {
    query.SQL.Clear();
    query.SQL.AddStrings(SplitLines(text));
}
