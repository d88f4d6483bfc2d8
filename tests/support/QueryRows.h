#pragma once
#include "Query.h"

#include <chrono>
#include <string>
#include <thread>

// Takes the rows that the background reading brings, as the grid takes them when it looks for
// more, until at least maxRows more came or the result ended; false once it has ended. A failure
// of the reading is raised, after the rows before it. Nothing tells this thread that rows came
// but its next look, so it looks again every millisecond.
inline bool TakeRows(TQuery& query, int maxRows) {
    const int wanted = query.Rows().RowCount() + maxRows;
    query.TakeArrivedRows();
    while (query.Rows().RowCount() < wanted && !query.AllFetched()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        query.TakeArrivedRows();
    }
    return !query.AllFetched();
}

// The rows of a table, counted by the engine through a query of its own on the database.
inline long long CountRows(const std::string& databaseName, const std::string& table) {
    TQuery count;
    count.SetDatabaseName(databaseName);
    count.SQL.Add("select count(*) from " + table);
    count.Open();
    return std::stoll(std::string(count.Rows().Cell(0, 0).Bytes));
}
