#pragma once

class QTableView;

// Sizes each column of a view to its title and the values of its first rows, at most half the
// view's width, so a result reads at once without a column taking the whole view. Called when a
// result opens, with the rows of its first block; the user may resize them afterwards.
void FitColumns(QTableView& view, int rows);

// Widens a column of numbers to the rows first … end - 1 that arrived after the fit, up to the
// same half of the view, so that a number never shows cut short; never narrows it. Measures only
// those rows' longest texts, so each piece of rows costs one pass over its cells of the column.
void WidenNumberColumn(QTableView& view, int column, int first, int end);
