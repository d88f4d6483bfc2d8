#include "MariaDbResults.h"

#include "ScriptRunner.h"

void TakeResult(TMariaDbLink& link, long long& changed) {
    if (mysql_field_count(link.Get()) == 0) {
        AddRowsChanged(changed, static_cast<long long>(mysql_affected_rows(link.Get())));
        return;
    }
    const TMysqlResult result(mysql_use_result(link.Get()));
    if (!result)
        throw link.Failure();
    while (mysql_fetch_row(result.get())) {
    }
    if (mysql_errno(link.Get()) != 0)
        throw link.Failure();
    AddRowsChanged(changed, 0);
}

void TakeFurtherResults(TMariaDbLink& link, long long& changed) {
    for (;;) {
        const int next = mysql_next_result(link.Get());
        if (next < 0)
            return;
        if (next > 0)
            throw link.Failure();
        TakeResult(link, changed);
    }
}
