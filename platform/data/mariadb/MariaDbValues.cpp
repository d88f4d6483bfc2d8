/*
 * Sorts result columns by how their values must be stored, then stores each value that way.
 * ColumnOf makes the choice from the field's description, and AddValue applies it to a value, so
 * the type is examined once per column and not again for each row.
 */
#include "MariaDbValues.h"

#include <charconv>
#include <string_view>

namespace {
// The character set number of binary strings.
constexpr unsigned int kBinary = 63;

// A BIT value comes as its bytes, the most significant first.
void AddBit(std::string_view bytes, TResultStore& store) {
    // Bytes 0x01 0x02 give 1, then 1 * 256 + 2 = 258. The cast to unsigned keeps a byte above 127
    // from spreading its sign over the higher bits.
    unsigned long long value = 0;
    for (const char byte : bytes)
        value = (value << 8) | static_cast<unsigned char>(byte);
    // The largest 64-bit value has 20 digits, so the buffer cannot run short.
    char text[24];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    store.Add(TCellKind::Integer, std::string_view(text, static_cast<std::size_t>(end - text)));
}
} // namespace

TMariaDbColumn ColumnOf(const MYSQL_FIELD& field) {
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return TMariaDbColumn::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return TMariaDbColumn::Number;
    case MYSQL_TYPE_BIT:
        return TMariaDbColumn::Bit;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY:
        // BLOB and TEXT, like BINARY and CHAR, share their type codes; the character set tells
        // them apart.
        return field.charsetnr == kBinary ? TMariaDbColumn::Blob : TMariaDbColumn::Text;
    default:
        return TMariaDbColumn::Text;
    }
}

void AddValue(TMariaDbColumn column, const char* value, unsigned long length, TResultStore& store) {
    // A null pointer is SQL NULL; an empty string comes as a pointer with length zero and is
    // stored as a value.
    if (!value) {
        store.AddNull();
        return;
    }
    const std::string_view bytes(value, length);
    switch (column) {
    case TMariaDbColumn::Integer:
        store.Add(TCellKind::Integer, bytes);
        return;
    case TMariaDbColumn::Number:
        // The server's digits go in as text, with no double in between to round a long DECIMAL.
        store.Add(TCellKind::Real, bytes);
        return;
    case TMariaDbColumn::Bit:
        AddBit(bytes, store);
        return;
    case TMariaDbColumn::Blob:
        store.Add(TCellKind::Blob, bytes);
        return;
    case TMariaDbColumn::Text:
        store.Add(TCellKind::Text, bytes);
        return;
    }
}
