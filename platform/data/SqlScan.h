#pragma once
#include "ScriptPart.h"
#include "SqlDialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the layer sees in an SQL text before handing it to the engine.
struct TSqlScan {
    // How many statements hold anything but blanks and comments, cut as SplitStatements cuts
    // each part.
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

// Where the first token of a statement stands from pos on, past blanks, comments and
// semicolons; npos when none follows. Reads only up to that token.
std::size_t StatementStart(std::string_view sql, std::size_t pos, const TSqlDialect& dialect);

// Whether the text holds a statement from pos on; reads only up to the first one.
bool HasStatementFrom(std::string_view sql, std::size_t pos, const TSqlDialect& dialect);

// One statement of a text: from the first character after the semicolon that ended the one
// before (or the text's start) to just past its own semicolon (or the text's end), and the
// 1-based line on which its first token stands.
struct TSqlStatement {
    std::size_t Begin;
    std::size_t End;
    int Line;
    bool Closed; // a semicolon ends it, at End - 1
};

// The text's statements that hold anything but blanks and comments, in order. A semicolon inside
// quoted text, a comment or parentheses (a rule's action list) ends nothing.
std::vector<TSqlStatement> SplitStatements(std::string_view sql, const TSqlDialect& dialect);
