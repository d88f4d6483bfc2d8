#pragma once
#include <filesystem>

struct TSizes;

// Runs every case, each in its own process, and prints each figure beside its baseline as it
// comes, then the whole table in Markdown. The tables and the SQL file are made once under
// data and reused; everything else lives in a temporary directory removed at the end.
int RunSuite(const std::filesystem::path& data, const TSizes& sizes);
