#pragma once
#include "Driver.h"
#include "ResultStore.h"

#include <filesystem>
#include <vector>

// Writes rows as a CSV file (RFC 4180, UTF-8, CR LF): a header line of the field names, then
// one line a row (ResultText's Csv form). The file appears whole or not at all (TReplaceFile);
// a failure raises EInOutError naming the file. Text is written a block of rows at a time, so
// writing adds one block's text to the memory the rows already take.
void SaveCsvFile(const std::filesystem::path& path, const std::vector<TFieldDef>& fields,
                 const TResultStore& rows);
