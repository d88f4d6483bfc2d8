#pragma once
#include "ScriptLines.h"
#include "ScriptPart.h"
#include "SqlDialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the layer sees in an SQL text before handing it to the engine.
struct TSqlScan {
    // How many statements hold anything but blanks and comments, cut as SplitStatements cuts
    // each part, a batch's counted as often as its "GO n" runs it.
    int Statements = 0;
    // The parts the engine runs as texts of their own, in order; one for a text of SQL only.
    std::vector<TScriptPart> Parts;
    // Parameter names in order of appearance: outside quoted text and comments, as the dialect
    // has them, a colon followed by a letter or '_' starts one; "::" is no marker, nor is a colon
    // before a digit or, where the dialect has slices, inside brackets: a[1:2], a[i:j].
    std::vector<std::string> Params;
};

// Lines of a client's (see ScriptLines.h) cut the text into parts; a client's command that the
// layer does not run raises, naming its line, before any of the text runs.
TSqlScan ScanSql(std::string_view sql, const TSqlDialect& dialect);

// What the scan of one window of a longer text hands on to the scan of the next one.
struct TScanCarry {
    int Line = 1;          // on which the window starts
    int Statements = 0;    // in the windows before it
    std::string Delimiter; // the statement end a DELIMITER line set; empty for semicolons
    TPsqlCommands Commands;
    bool InBatch = false; // the window starts inside a batch, after a statement of it
};

// One window of a text read piece by piece, scanned up to where its last whole statement or
// client's line ends (Settled); the text from there on starts the next window. The parts'
// offsets are the window's, their lines and statements the whole text's. A COPY whose data run
// past the window ends it, its data open (CopyOpen): the rest of them follow the window.
struct TWindowScan {
    TSqlScan Scan;
    std::size_t Settled = 0;
    bool CopyOpen = false;
};
// `last`: nothing follows the window, so it is scanned whole as ScanSql scans a text.
TWindowScan ScanWindow(std::string_view window, const TSqlDialect& dialect, TScanCarry& carry,
                       bool last);

// Where the first token of a statement stands from pos on, past blanks, comments and
// semicolons; npos when none follows. Reads only up to that token.
std::size_t StatementStart(std::string_view sql, std::size_t pos, const TSqlDialect& dialect);

// Whether the text holds a statement from pos on; reads only up to the first one.
bool HasStatementFrom(std::string_view sql, std::size_t pos, const TSqlDialect& dialect);

// The text's statements that hold anything but blanks and comments, in order. A semicolon inside
// quoted text, a comment or parentheses (a rule's action list) ends nothing.
std::vector<TSqlStatement> SplitStatements(std::string_view sql, const TSqlDialect& dialect);
