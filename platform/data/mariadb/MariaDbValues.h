#pragma once
#include "ResultStore.h"

#include <mysql.h>

// How a column's values, which the server sends as text (binary strings as their bytes), go
// into the result store so that they stay exact: numbers as the server writes them (a double
// too, in the shortest text that reads back, as the mariadb client shows it), BIT as its
// number, binary strings as bytes; all else as text.
enum class TMariaDbColumn : std::uint8_t { Integer, Number, Bit, Blob, Text };

TMariaDbColumn ColumnOf(const MYSQL_FIELD& field);
void AddValue(TMariaDbColumn column, const char* value, unsigned long length, TResultStore& store);
