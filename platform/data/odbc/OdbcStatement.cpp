/*
 * Runs one SQL text on an ODBC statement handle and adds up the rows its results changed. RunText
 * executes the text, then alternates RowsChanged with MoreResults until no result is left or the
 * caller wanted only the first. Failed calls leave as exceptions through Check.
 */
#include "OdbcStatement.h"

#include "OdbcErrors.h"
#include "OdbcText.h"

TOdbcStatement::TOdbcStatement(TOdbcLink& link) : link_(link) {
    SQLHANDLE raw = SQL_NULL_HANDLE;
    // Until this call succeeds there is no statement handle, so its diagnostics are read from the
    // connection.
    link_.Check(SQLAllocHandle(SQL_HANDLE_STMT, link_.Dbc(), &raw), SQL_HANDLE_DBC, link_.Dbc());
    handle_.reset(raw);
}

void TOdbcStatement::ExecDirect(const std::string& sql) {
    std::string bytes = link_.Narrow ? sql : std::string(); // the call takes modifiable bytes
    std::vector<SQLWCHAR> wide = link_.Narrow ? std::vector<SQLWCHAR>() : ToWide(sql);
    const TOdbcLink::TRunning running(link_, Handle());
    // The narrow call gets a byte count; the wide one relies on ToWide's terminating zero.
    PassOnInfo(Check(link_.Narrow
                         ? SQLExecDirect(Handle(), reinterpret_cast<SQLCHAR*>(bytes.data()),
                                         static_cast<SQLINTEGER>(bytes.size()))
                         : SQLExecDirectW(Handle(), wide.data(), SQL_NTS)));
}

SQLRETURN TOdbcStatement::PassOnInfo(SQLRETURN rc) const {
    if (rc == SQL_SUCCESS_WITH_INFO && link_.OnInfo && HasDiagnostic(SQL_HANDLE_STMT, Handle()))
        link_.OnInfo(DiagnosticError(SQL_HANDLE_STMT, Handle()).Message());
    return rc;
}

bool TOdbcStatement::Offers(SQLRETURN rc, bool (*lacks)(const EDatabaseError&)) const {
    try {
        Check(rc);
        return true;
    } catch (const EDatabaseError& error) {
        if (lacks(error))
            return false;
        throw;
    }
}

bool TOdbcStatement::MoreResults() {
    const TOdbcLink::TRunning running(link_, Handle());
    const SQLRETURN rc = SQLMoreResults(Handle());
    // Offers goes first: a driver without the function ends the walk here, before PassOnInfo looks
    // for messages.
    return Offers(rc, LacksFunction) && PassOnInfo(rc) != SQL_NO_DATA;
}

int TOdbcStatement::ResultColumns() const {
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(Handle(), &columns));
    return columns;
}

long long TOdbcStatement::RowsChanged() const {
    // Asked first because SQLRowCount may give a query's returned rows, which are not changes.
    if (ResultColumns() > 0)
        return 0;
    SQLLEN rows = -1;
    Check(SQLRowCount(Handle(), &rows));
    return rows < 0 ? -1 : static_cast<long long>(rows);
}

long long RunText(TOdbcLink& link, const std::string& sql, TResults results) {
    TOdbcStatement statement(link);
    statement.ExecDirect(sql);
    long long changed = -1;
    do {
        const long long rows = statement.RowsChanged();
        // An unknown count is skipped, not added: -1, 3, 0, 2 gives 5.
        if (rows >= 0)
            changed = (changed < 0 ? 0 : changed) + rows;
    } while (results == TResults::All && statement.MoreResults());
    return changed;
}
