#pragma once
#include "ResultStore.h"

#include <mysql.h>

// How a column's values, which the server sends as text (binary strings as their bytes), go
// into the result store so that they stay exact: integers and exact numbers as the server
// writes them, doubles in binary as the other drivers keep them, BIT as its number, binary
// strings as bytes; all else as text.
enum class TMariaDbColumn : std::uint8_t { Integer, Exact, Double, Bit, Blob, Text };

TMariaDbColumn ColumnOf(const MYSQL_FIELD& field);
void AddValue(TMariaDbColumn column, const char* value, unsigned long length, TResultStore& store);
