/*
 * Empties the session of a statement's results so that it can take the next command: one function
 * consumes the result in hand, the other steps through those after it.
 */
#include "MariaDbResults.h"

#include "ScriptRunner.h"

bool TakeResult(TMariaDbLink& link, long long& changed) {
    if (mysql_field_count(link.Get()) == 0) {
        AddRowsChanged(changed, static_cast<long long>(mysql_affected_rows(link.Get())));
        return false;
    }
    const TMysqlResult result(mysql_use_result(link.Get()));
    if (!result)
        throw link.Failure();
    while (mysql_fetch_row(result.get())) {
    }
    // A null row means the end or a failure; the error number tells which.
    if (mysql_errno(link.Get()) != 0)
        throw link.Failure();
    AddRowsChanged(changed, 0);
    return true;
}

int TakeFurtherResults(TMariaDbLink& link, long long& changed) {
    int withRows = 0;
    for (;;) {
        const int next = mysql_next_result(link.Get());
        // Below zero nothing is left; above zero the next result failed.
        if (next < 0)
            return withRows;
        if (next > 0)
            throw link.Failure();
        withRows += TakeResult(link, changed) ? 1 : 0;
    }
}
