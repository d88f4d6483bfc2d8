#pragma once
#include "ScriptPart.h"
#include "SqlScan.h"

#include <string_view>

// Whether a scanned part hands the runner the statements the split of its own text gives. A part
// counted as one statement that the split cuts into more (a routine between DELIMITER lines)
// holds one that spans them all, closed as the last of them is.
inline bool CutAsSplit(std::string_view text, const TScriptPart& part, const TSqlDialect& dialect) {
    const std::vector<TSqlStatement> split = SplitStatements(text, dialect);
    if (part.Texts == split)
        return true;
    if (part.Statements != 1 || part.Texts.size() != 1 || split.empty())
        return false;
    const TSqlStatement& whole = part.Texts.front();
    return whole == TSqlStatement{split.front().Begin, split.back().End, split.front().Line,
                                  split.back().Closed, split.front().BeginLine};
}
