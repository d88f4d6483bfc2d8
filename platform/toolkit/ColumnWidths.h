#pragma once

class QTableView;

// Sizes each column of a view to its title and the values of its first rows, at most half the
// view's width, so a result reads at once without a column taking the whole view. Called when a
// result opens, with the rows of its first block; the user may resize them afterwards.
void FitColumns(QTableView& view, int rows);
