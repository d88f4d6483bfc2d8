#pragma once
#include "DatabaseError.h"
#include "OdbcHandles.h"
#include "OdbcLink.h"

#include <string>

// One statement handle on a connection, running one SQL text and walking its results. Every
// call that may wait on the engine is marked running, so Cancel reaches it. One thread.
class TOdbcStatement {
public:
    explicit TOdbcStatement(TOdbcLink& link);

    SQLHSTMT Handle() const { return handle_.get(); }
    TOdbcLink& Link() const { return link_; }
    // Raises the statement's diagnostics when the call failed; returns rc otherwise.
    SQLRETURN Check(SQLRETURN rc) const { return link_.Check(rc, SQL_HANDLE_STMT, Handle()); }
    // Checks a call to a part the driver may lack: false when its failure is the refusal that
    // lacks() names, so the caller falls back; raises any other failure.
    bool Offers(SQLRETURN rc, bool (*lacks)(const EDatabaseError&)) const;

    void ExecDirect(const std::string& sql);
    // On to the text's next result; false when there is none, or the driver has no function
    // for further results.
    bool MoreResults();
    int ResultColumns() const;
    // Rows the current result changed: 0 for a result set, -1 when the driver cannot tell.
    long long RowsChanged() const;

private:
    // Hands what the engine said beside a call that succeeded to the link's OnInfo.
    SQLRETURN PassOnInfo(SQLRETURN rc) const;

    TOdbcLink& link_;
    TOdbcStmtHandle handle_;
};

// Runs the text and walks its results (all, or only the first where asking for more would fail);
// the rows they changed together, -1 when none tells.
enum class TResults { All, FirstOnly };
long long RunText(TOdbcLink& link, const std::string& sql, TResults results = TResults::All);
