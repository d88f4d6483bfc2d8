#pragma once
#include "Driver.h"
#include "OdbcStatement.h"

#include <string>
#include <vector>

// How one column of a result is read: the C type its values are fetched as, the kind of cell
// they make, and the bytes one value takes in a bound array (0: read in pieces with SQLGetData).
struct TOdbcColumn {
    TFieldDef Field;
    TCellKind Kind;
    SQLSMALLINT CType;
    SQLLEN Width;
};

// The current result's columns, described by the driver.
std::vector<TOdbcColumn> DescribeColumns(const TOdbcStatement& statement);

// Appends one fetched value, as the driver left it in a buffer of the column's C type, to the
// store; length is the driver's indicator (SQL_NULL_DATA for NULL). Text is made UTF-8 in scratch.
void AddValue(TResultStore& store, const TOdbcColumn& column, const void* data, SQLLEN length,
              std::string& scratch);

// One value of the current row read with SQLGetData, in pieces where it is long, and kept until
// it is added to the store, so a failure halfway through a row stores nothing of it.
class TOdbcPieceReader {
public:
    // A column whose binary value the driver fails to give without saying why is read as text,
    // this value and the column's next ones.
    void Read(const TOdbcStatement& statement, TOdbcColumn& column, SQLUSMALLINT number);
    void AddTo(TResultStore& store, const TOdbcColumn& column, std::string& scratch) const;

private:
    // False when the driver failed a binary value and gave no diagnostic.
    template <typename T>
    bool ReadPieces(const TOdbcStatement& statement, const TOdbcColumn& column, SQLUSMALLINT number,
                    std::vector<T>& value);

    SQLLEN length_ = SQL_NULL_DATA;
    std::vector<char> bytes_;     // a fixed-size value, or a binary or narrow text's bytes
    std::vector<SQLWCHAR> units_; // a wide text's units
};
