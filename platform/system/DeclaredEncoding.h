#pragma once
#include <optional>
#include <string>
#include <string_view>

// The client encoding that a script's line sets, as psql and the mariadb client take it:
// SET client_encoding, SET NAMES, SET character_set_client (also inside /*!NNNNN … */) and psql's
// \encoding; in lower case, nullopt for any other line. `line` is the line from its start.
std::optional<std::string> DeclaredEncoding(std::string_view line);

// Whether a letter of the encoding may hold a byte that reads as ASCII (a quote, a backslash):
// SJIS, BIG5, GBK and their kin, whose scripts only a reading that knows the encoding cuts right.
bool HidesAscii(const std::string& encoding);
