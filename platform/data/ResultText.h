#pragma once
#include "ResultStore.h"

#include <string>
#include <string_view>

// How a result's cells leave the program as text: tab-separated for the clipboard, CSV (RFC 4180)
// for files. NULL is an empty field; a blob is hex text ("\x00ff10", as PostgreSQL prints bytea),
// never raw bytes, which a clipboard or a spreadsheet would mangle.
enum class TTextFormat {
    // Values as the grid shows them; quoted only when a tab or line break would break the
    // table's shape, or a leading quote would read as quoting.
    Tsv,
    // Quoted when holding a comma, a quote or a line break; empty text as "" so that it stays
    // apart from NULL.
    Csv,
};

void AppendCell(std::string& out, const TCell& cell, TTextFormat format);
// Text such as a column name, quoted as a text cell would be.
void AppendText(std::string& out, std::string_view text, TTextFormat format);
