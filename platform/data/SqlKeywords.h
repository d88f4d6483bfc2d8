#pragma once
#include <string_view>

// Whether a word is an SQL keyword: standard SQL's and those of the built-in drivers' engines,
// ignoring case. One fixed list for every engine, so a word reads alike whatever the alias.
bool IsSqlKeyword(std::string_view word);

// Whether a word is the one given in capitals, ignoring ASCII case as SQL does.
bool IsWord(std::string_view word, std::string_view capitals);
