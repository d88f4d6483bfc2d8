#pragma once
#include "ScriptPart.h"
#include "SqlDialect.h"
#include "SqlScan.h"

#include <string>
#include <string_view>
#include <vector>

class TTextFileBlocks;

// One window of a script file: whole statements, in the file's order, and the parts they fall
// into, as ScanSql cuts a text.
struct TScriptWindow {
    std::string Text;
    int Line = 1;                   // of the file, on which Text starts
    std::vector<TScriptPart> Parts; // offsets in Text; lines and statements the file's
    bool CopyOpen = false;          // the last part's COPY data go on after Text
};

// A script file read window by window, so that no more of it than a block or two (or one line
// or part under a megabyte longer than that) is held at a time. A window starts at a line.
class TScriptWindows {
public:
    // The file from its current place on, read as Examine told its code page.
    TScriptWindows(TTextFileBlocks& file, const TSqlDialect& dialect)
        : file_(file), dialect_(dialect) {}
    // The next window, after the open COPY data of the one before, which are passed over where
    // nobody read them; false once the file has ended.
    bool Next(TScriptWindow& window);
    // After a window whose COPY is open: the next piece of its data, whole lines up to the line
    // "\." that ends them (or the file's end); empty once they have ended. A piece lasts until
    // the next call.
    std::string_view CopyMore();
    // The statements of the windows so far.
    int Statements() const { return carry_.Statements; }

private:
    // Reads a block onto what is left; false at the file's end.
    bool ReadMore();

    TTextFileBlocks& file_;
    const TSqlDialect& dialect_;
    TScanCarry carry_;
    std::string rest_; // read, not yet in a window
    bool ended_ = false;
    bool copyOpen_ = false;
    std::string piece_;
};
