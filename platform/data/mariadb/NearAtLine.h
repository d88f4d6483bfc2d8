#pragma once
#include "DatabaseError.h"
#include "Driver.h"

#include <cstddef>
#include <string_view>

// MariaDB and MySQL place a syntax error by the line of the statement and the text from there
// on: "... the right syntax to use near 'FORM t' at line 2". The byte offset in the statement
// where that text stands on that line (its end for "near ''"); npos where the message places
// nothing or the text is not there.
std::size_t NearAtLineOffset(std::string_view message, std::string_view statement);

// The engine's error for a statement that went as written, pointing where "near … at line n"
// places it and showing that line, as the other engines' failures do; unchanged where it
// places nothing.
EDatabaseError PlacedNearAtLine(const EDatabaseError& error, const TStatementText& statement);
