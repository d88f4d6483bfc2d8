#pragma once
#include "ModalResult.h"
#include "ResultStore.h"

#include <string>

// The whole value of one cell, read-only, in a window of its own: text with its line breaks
// (JSON as it came), a number as the grid writes it, binary as a hex dump with its size, NULL as
// NULL. "Kopiraj" puts the whole value on the clipboard as the grid's copy does (binary as
// PostgreSQL's hex text); the text shown can also be selected and copied.
class TValueDialog : public TModalForm {
public:
    // The value is copied: the dialog does not hold on to the result.
    TValueDialog(QWidget* owner, const std::string& column, int row, const TCell& cell);
};

// At most this many bytes of a binary value show as a hex dump; "Kopiraj" takes all of them.
constexpr std::size_t kHexDumpBytes = std::size_t{1} << 20;

// 16 bytes a line: the offset, the bytes in hex, then those that are printable ASCII.
std::string HexDump(std::string_view bytes);
