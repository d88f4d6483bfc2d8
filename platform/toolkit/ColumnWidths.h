#pragma once

class QTableView;

// Sizes each column of a view to its title and the values of the rows it holds, at most half the
// view's width, so a result reads at once without a column taking the whole view. Called when a
// result opens, with its first block; the user may resize them afterwards.
void FitColumns(QTableView& view);
