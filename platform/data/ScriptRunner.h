#pragma once
#include "Driver.h"
#include "ScriptKept.h"
#include "ScriptPart.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Runs a scanned text on the call thread, part after part, a batch "GO n" n times, each part
// statement by statement through the driver's primitives, or as one batch where the engine takes
// batches: a failure stops the text there and names the whole text's statement and line, and
// what the engine kept of the statements before it. The runner alone works out what was kept,
// from what the driver reported and the engine's transaction state.

// The rows the statements changed together; -1 when the engine told of none.
long long ExecuteScript(TDriverConnection& connection, const std::string& text,
                        const std::vector<TScriptPart>& parts);

// Runs the parts of one piece of a longer script as ExecuteScript runs a text, going on from
// what the pieces before it kept, and updating that to its end. The data of a COPY that ends the
// piece and goes on past it come from `more`.
long long ExecuteScriptPiece(TDriverConnection& connection, const std::string& text,
                             const std::vector<TScriptPart>& parts, TScriptKept& kept,
                             const std::function<std::string_view()>& more);

// Runs every statement but the last, then opens the last one's result set.
std::unique_ptr<TCursor> OpenScript(TDriverConnection& connection, const std::string& text,
                                    const std::vector<TScriptPart>& parts);

// Adds a statement's or a part's rows changed to a total; -1 (unknown) adds nothing.
void AddRowsChanged(long long& total, long long rows);
