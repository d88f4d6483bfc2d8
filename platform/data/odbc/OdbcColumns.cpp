#include "OdbcColumns.h"

#include "OdbcErrors.h"
#include "OdbcText.h"

#include <charconv>
#include <cstring>

namespace {
// Wider values are read in pieces: bound arrays of them would take megabytes a column.
constexpr SQLLEN kMaxBoundChars = 2000;
constexpr SQLLEN kMaxBoundBytes = 8000;
constexpr SQLLEN kPieceBytes = SQLLEN{64} * 1024;

SQLLEN NumericAttribute(const TOdbcStatement& statement, SQLUSMALLINT number, SQLUSMALLINT field) {
    SQLLEN value = 0;
    statement.Check(
        SQLColAttributeW(statement.Handle(), number, field, nullptr, 0, nullptr, &value));
    return value;
}

// The width to bind a column's values with; 0 (read in pieces) when the driver gives none or
// one past the limit.
SQLLEN WidthToBind(SQLLEN width, SQLLEN limit) {
    // Zero and negative widths, which drivers use for "unknown", fall to 0 as well as those that
    // are too wide: with a limit of 2000, 2000 is bound and 2001 is read in pieces.
    return width > 0 && width <= limit ? width : 0;
}

// Text comes wide, which every driver converts to, but from a driver whose narrow calls keep
// bytes (psqlODBC's ANSI build, which converts to no wide text) as the session's bytes; the
// width to bind it with, from its characters (0: read in pieces).
SQLSMALLINT TextType(const TOdbcStatement& statement) {
    return statement.Link().Narrow ? SQL_C_CHAR : SQL_C_WCHAR;
}

SQLLEN TextWidth(const TOdbcStatement& statement, SQLLEN chars) {
    if (chars == 0)
        return 0;
    // A character takes up to four bytes of UTF-8, or two units beyond the basic plane.
    return statement.Link().Narrow ? 4 * chars + 1
                                   : (2 * chars + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
}

// Integers and doubles come in binary (their text costs more than the fetch); exact numbers and
// single-precision reals as the driver writes them; other types as text.
TOdbcColumn ColumnOf(const TOdbcStatement& statement, SQLUSMALLINT number, std::string name,
                     SQLSMALLINT type, SQLULEN size) {
    const SQLLEN display = NumericAttribute(statement, number, SQL_DESC_DISPLAY_SIZE);
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        const bool unsignedBig = type == SQL_BIGINT &&
                                 NumericAttribute(statement, number, SQL_DESC_UNSIGNED) == SQL_TRUE;
        const SQLSMALLINT cType = unsignedBig ? SQL_C_UBIGINT : SQL_C_SBIGINT;
        return {{name}, TCellKind::Integer, cType, 8};
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return {{name}, TCellKind::Real, SQL_C_DOUBLE, 8};
    case SQL_REAL:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return {{name}, TCellKind::Real, SQL_C_CHAR, WidthToBind(display + 1, kMaxBoundChars)};
    case SQL_BINARY:
    case SQL_VARBINARY:
        return {{name},
                TCellKind::Blob,
                SQL_C_BINARY,
                WidthToBind(static_cast<SQLLEN>(size), kMaxBoundBytes)};
    case SQL_LONGVARBINARY:
        return {{name}, TCellKind::Blob, SQL_C_BINARY, 0};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return {{name}, TCellKind::Text, TextType(statement), 0};
    default:
        return {{name},
                TCellKind::Text,
                TextType(statement),
                TextWidth(statement, WidthToBind(display, kMaxBoundChars))};
    }
}

template <typename T> void AddInteger(TResultStore& store, const void* data) {
    T value;
    // Copied rather than cast, as the buffer is raw bytes with no promise of T's alignment.
    std::memcpy(&value, data, sizeof value);
    // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // to_chars cannot run out of room.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    store.Add(TCellKind::Integer, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}
} // namespace

std::vector<TOdbcColumn> DescribeColumns(const TOdbcStatement& statement) {
    std::vector<TOdbcColumn> columns;
    const int count = statement.ResultColumns();
    // ODBC numbers result columns from 1; 0 is the bookmark column.
    for (int i = 1; i <= count; ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i);
        SQLWCHAR name[1024] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        statement.Check(SQLDescribeColW(statement.Handle(), number, name,
                                        static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                        &type, &size, &digits, &nullable));
        columns.push_back(
            ColumnOf(statement, number, BufferText(name, std::size(name)), type, size));
    }
    return columns;
}

void AddValue(TResultStore& store, const TOdbcColumn& column, const void* data, SQLLEN length,
              std::string& scratch) {
    // Must come before the cast below: SQL_NULL_DATA is negative and would turn into a huge size.
    if (length == SQL_NULL_DATA) {
        store.AddNull();
        return;
    }
    const auto bytes = static_cast<std::size_t>(length);
    switch (column.CType) {
    case SQL_C_SBIGINT:
        AddInteger<std::int64_t>(store, data);
        return;
    case SQL_C_UBIGINT:
        AddInteger<std::uint64_t>(store, data);
        return;
    case SQL_C_DOUBLE: {
        double value;
        std::memcpy(&value, data, sizeof value);
        store.AddReal(value);
        return;
    }
    case SQL_C_WCHAR:
        // The caller's string serves one value after another, so what the last one left has to go
        // first.
        scratch.clear();
        AppendUtf8(scratch, static_cast<const SQLWCHAR*>(data), bytes / sizeof(SQLWCHAR));
        store.Add(column.Kind, scratch);
        return;
    // Narrow text and binary values go in byte for byte, without conversion.
    default:
        store.Add(column.Kind, std::string_view(static_cast<const char*>(data), bytes));
    }
}

void TOdbcPieceReader::Read(const TOdbcStatement& statement, TOdbcColumn& column,
                            SQLUSMALLINT number) {
    if (column.CType != SQL_C_WCHAR && ReadPieces(statement, column, number, bytes_))
        return;
    // The binary attempt failed, so the same value is asked for again as wide text. The change
    // stays in the column, which spares its next values the attempt; Kind is untouched, so an
    // integer read this way is still added as an integer cell.
    column.CType = SQL_C_WCHAR;
    ReadPieces(statement, column, number, units_);
}

// A piece that fills the buffer, but for the text's terminating zero, leaves more to read.
template <typename T>
bool TOdbcPieceReader::ReadPieces(const TOdbcStatement& statement, const TOdbcColumn& column,
                                  SQLUSMALLINT number, std::vector<T>& value) {
    const bool fixed = column.CType == SQL_C_SBIGINT || column.CType == SQL_C_UBIGINT ||
                       column.CType == SQL_C_DOUBLE;
    // The driver ends every piece of text with a zero that takes up buffer space but is not
    // counted in the indicator.
    const std::size_t terminator =
        column.CType == SQL_C_WCHAR || column.CType == SQL_C_CHAR ? sizeof(T) : 0;
    const std::size_t pieceUnits = fixed ? 8 : kPieceBytes / sizeof(T);
    value.clear();
    for (;;) {
        const std::size_t start = value.size();
        value.resize(start + pieceUnits);
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement.Handle(), number, column.CType, value.data() + start,
                       static_cast<SQLLEN>(pieceUnits * sizeof(T)), &indicator);
        // Tested before Check so that Read can still retry as text; an error that has a diagnostic
        // goes on to Check.
        if (rc == SQL_ERROR && fixed && !HasDiagnostic(SQL_HANDLE_STMT, statement.Handle()))
            return false;
        statement.Check(rc);
        if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA) { // read whole, or NULL
            value.resize(start);
            length_ = rc == SQL_NO_DATA ? static_cast<SQLLEN>(start * sizeof(T)) : SQL_NULL_DATA;
            return true;
        }
        // A full piece of 65536 bytes leaves room for 65536 of binary data, 65535 of narrow text,
        // and 65534 of wide text with two-byte units.
        const std::size_t room = pieceUnits * sizeof(T) - terminator;
        // The indicator gives what was left before this call, or SQL_NO_TOTAL. For a binary value
        // of 150000 bytes it reads 150000, 84464 and then 18928, which fits and ends the loop.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && !fixed &&
                          (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
        const std::size_t got =
            fixed ? pieceUnits * sizeof(T) : (more ? room : static_cast<std::size_t>(indicator));
        // Cuts off the terminating zero and the unused tail, so the next piece joins on directly.
        value.resize(start + got / sizeof(T));
        if (!more) {
            length_ = static_cast<SQLLEN>(value.size() * sizeof(T));
            return true;
        }
    }
}

void TOdbcPieceReader::AddTo(TResultStore& store, const TOdbcColumn& column,
                             std::string& scratch) const {
    // Picks the buffer that Read filled last for this C type; the other one may still hold an
    // earlier value.
    const void* data = column.CType == SQL_C_WCHAR ? static_cast<const void*>(units_.data())
                                                   : static_cast<const void*>(bytes_.data());
    AddValue(store, column, data, length_, scratch);
}
