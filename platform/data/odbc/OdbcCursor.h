#pragma once
#include "Driver.h"
#include "OdbcColumns.h"
#include "OdbcStatement.h"

#include <string>
#include <vector>

// The first result set of an SQL text, read forward in blocks. Where every column's values have
// a bounded width and the driver fetches blocks, a block of rows comes in one fetch into bound
// column arrays; otherwise the result is read row by row, its values in pieces. Lives no longer
// than its connection.
class TOdbcCursor : public TCursor {
public:
    // Runs the text; raises, after carrying it out, when none of its results has columns.
    TOdbcCursor(TOdbcLink& link, const std::string& sql);
    const std::vector<TFieldDef>& Fields() const override { return fields_; }
    int Fetch(int maxRows, TResultStore& store) override;

private:
    struct TBoundColumn {
        std::vector<char> values;
        std::vector<SQLLEN> lengths;
    };

    SQLULEN RowsetRows();
    void Bind(SQLULEN rows);
    bool FetchRowset();
    void AddBoundRow(std::size_t row, TResultStore& store);
    void AddPieceRow(TResultStore& store);

    TOdbcStatement statement_;
    std::vector<TOdbcColumn> columns_;
    std::vector<TFieldDef> fields_;
    bool bound_ = false;
    std::vector<TBoundColumn> buffers_;
    std::vector<TOdbcPieceReader> pieces_;
    SQLULEN fetched_ = 0; // rows of the rowset fetched last
    SQLULEN next_ = 0;    // the first of them not yet stored
    bool ended_ = false;
    std::string scratch_;
};
