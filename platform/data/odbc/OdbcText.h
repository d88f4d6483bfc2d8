#pragma once
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

// The wide-character API's text is UTF-16 in SQLWCHAR units; the layer's is UTF-8. Ill-formed
// input becomes U+FFFD rather than failing, as a value shown must never stop the grid.

// The text with a terminating zero unit, ready for a call that takes SQL_NTS.
std::vector<SQLWCHAR> ToWide(std::string_view utf8);
// Appends the units to the text.
void AppendUtf8(std::string& utf8, const SQLWCHAR* units, std::size_t count);
std::string ToUtf8(const SQLWCHAR* units, std::size_t count);
// A text a driver wrote into a buffer, up to its terminating zero: the lengths some drivers
// report count bytes of UTF-8, not units.
std::string BufferText(const SQLWCHAR* buffer, std::size_t capacity);
