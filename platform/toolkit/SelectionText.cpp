/*
 * Turns a grid selection, which may be several separate or overlapping ranges, into tab-separated
 * text. Bands first cuts the selected rows into runs with the same selected columns. SelectionText
 * then writes those rows from top to bottom over the union of the columns, so that cells stay
 * aligned.
 */
#include "SelectionText.h"

#include "Query.h"
#include "ResultText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Consecutive rows that the same ranges cover, and so share their selected columns.
struct TBand {
    int top = 0;
    int end = 0;
    std::vector<bool> columns;
};

// Cuts at each range's top and just past its bottom. Rows 0-4 and 2-6 give the edges 0, 2, 5, 7
// and so the bands 0-1, 2-4 and 5-6, the middle one with the columns of both ranges. Overlapped
// cells are marked once, and the bands come out in row order.
std::vector<TBand> Bands(const QItemSelection& selection, int columnCount) {
    std::vector<int> edges;
    for (const QItemSelectionRange& range : selection) {
        edges.push_back(range.top());
        edges.push_back(range.bottom() + 1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<TBand> bands;
    for (std::size_t edge = 0; edge + 1 < edges.size(); ++edge) {
        TBand band{edges[edge], edges[edge + 1], std::vector<bool>(columnCount)};
        for (const QItemSelectionRange& range : selection)
            if (range.top() <= band.top && range.bottom() >= band.top)
                std::fill(band.columns.begin() + range.left(),
                          band.columns.begin() + range.right() + 1, true);
        // Rows between two ranges form a band without columns; it is dropped, so they add no
        // lines.
        if (std::find(band.columns.begin(), band.columns.end(), true) != band.columns.end())
            bands.push_back(std::move(band));
    }
    return bands;
}
} // namespace

std::string SelectionText(const QItemSelection& selection, const TQuery& query, bool withNames) {
    const TResultStore& rows = query.Rows();
    const std::vector<TBand> bands = Bands(selection, rows.ColumnCount());
    std::vector<int> columns;
    for (int column = 0; column < rows.ColumnCount(); ++column)
        if (std::any_of(bands.begin(), bands.end(), [&](const TBand& band) {
                return band.columns[static_cast<std::size_t>(column)];
            }))
            columns.push_back(column);
    std::string text;
    // A flag rather than a test for empty text, since a first line may itself be empty and still
    // needs a break after it.
    bool firstLine = true;
    const auto startLine = [&] {
        if (!std::exchange(firstLine, false))
            text += '\n';
    };
    if (withNames) {
        startLine();
        for (const int column : columns) {
            if (column != columns.front())
                text += '\t';
            AppendText(text, query.Fields()[static_cast<std::size_t>(column)].Name,
                       TTextFormat::Tsv);
        }
    }
    for (const TBand& band : bands)
        for (int row = band.top; row < band.end; ++row) {
            startLine();
            for (const int column : columns) {
                // The tab is written even where this band lacks the column, leaving an empty field
                // that keeps later cells under their names.
                if (column != columns.front())
                    text += '\t';
                if (band.columns[static_cast<std::size_t>(column)])
                    AppendCell(text, rows.Cell(row, column), TTextFormat::Tsv);
            }
        }
    return text;
}
