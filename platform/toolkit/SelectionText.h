#pragma once
#include <QItemSelection>

#include <string>

class TQuery;

// The selected cells of a grid over query as tab-separated text (ResultText's Tsv form), rows
// ending in line breaks but the last: one line a row that holds a selected cell, one field a
// column that does, so every value keeps its place when pasted; a cell outside the selection
// is an empty field. With names, the first line names the columns.
std::string SelectionText(const QItemSelection& selection, const TQuery& query, bool withNames);
