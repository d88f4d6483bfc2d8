#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One statement of a text: from the first character after the semicolon that ended the one
// before (or the text's start) to just past its own semicolon (or the text's end).
struct TSqlStatement {
    std::size_t Begin;
    std::size_t End;
    int Line;      // 1-based, on which its first token stands
    bool Closed;   // a semicolon ends it, at End - 1
    int BeginLine; // on which Begin stands
    bool operator==(const TSqlStatement&) const = default;
};

// Where the data lines of a script's COPY … FROM STDIN stand in the whole text, up to the line
// "\." that ends them: their bytes, and the line they start on.
struct TCopyRows {
    std::size_t Begin;
    std::size_t End;
    int Line;
};

// The same data as a driver streams them: the lines themselves, and where they start in the
// whole text, by byte and by line.
struct TCopyData {
    std::string_view Rows;
    std::size_t Offset;
    int Line;
    // Where the data go on past the text in hand (a file read piece by piece): their next
    // piece, empty once they have ended.
    std::function<std::string_view()> More = nullptr;
};

// A part of a script that the engine runs as a text of its own: a batch between lines "GO",
// the SQL around a client's command line, or the SQL up to a COPY whose data follow it. Where
// it stands in the whole text, so that a failure names the whole text's statement and line.
struct TScriptPart {
    std::size_t Begin;
    std::size_t End;
    int Line;             // on which Begin stands
    int StatementsBefore; // in the parts before it, each counted as often as it runs
    int Statements;
    int Runs = 1; // "GO 3" runs its batch three times
    // Where the part's last statement is COPY … FROM STDIN: the data that follow it.
    std::optional<TCopyRows> Copy = std::nullopt;
    // Its statements as the layer cut them, offsets and lines in the part's own text.
    std::vector<TSqlStatement> Texts = {};
    // Where the part is psql's line "\encoding NAME", which holds no statement: the client
    // encoding it sets for what follows, in lower case.
    std::string Encoding = {};
};
