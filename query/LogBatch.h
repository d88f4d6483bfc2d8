#pragma once
#include "AppendFile.h"
#include "ScriptPart.h"
#include "SqlDialect.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The failure of a command cancelled before its batch was logged, `when` saying when.
std::string LogCancelledMessage(const std::filesystem::path& log, const char* when);
inline constexpr const char* kLogHeld = "another program holds its lock";

// Gives the next piece of a batch as the log holds it; false once the batch has ended.
using TLogPieces = std::function<bool(std::string& piece)>;

// Appends one batch to the modification log: the pieces, a line break after a last line that
// lacks one, then "Go" and an empty line. Once the pieces have ended, `admit` tells whether what
// they hold runs: where it raises, the batch is cut off again and the log stays byte for byte as
// it was, and so it does where the pieces hold nothing. The one writer of the log, for the
// editor's text and for a file alike; one thread at a time.
void AppendLogBatch(const std::filesystem::path& log, const TLogPieces& pieces,
                    const std::function<void()>& admit, const TAppendFile::TGiveUp& giveUp);

// The editor's text, its lines ended by LF and the last by none, as the log holds it: each line
// ended by CR LF, but for a line break inside quotes of a statement (read by the engine's dialect,
// in the parts the layer cut the text into), which stays as it was, so that the log replayed
// gives the values that ran. COPY data and a client's lines are no statement's.
TLogPieces EditorLines(std::string_view text, const TSqlDialect& dialect,
                       const std::vector<TScriptPart>& parts);
