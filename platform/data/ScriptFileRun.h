#pragma once
#include "DatabaseError.h"

#include <cstdint>
#include <filesystem>
#include <functional>

class TDriverConnection;
class TTextFileBlocks;

// What a script run from a file did.
struct TFileRun {
    long long RowsChanged = -1; // -1 when the engine told of none
    int Statements = 0;
    std::uint64_t Bytes = 0; // of the file
};

// The failure of a script run from a file, placed in the file: its line (Line) and the column,
// in characters from 1, where the engine or the layer named a place (else 1).
class EScriptFileError : public EDatabaseError {
public:
    EScriptFileError(const EDatabaseError& error, std::filesystem::path file, int column)
        : EDatabaseError(error), file_(std::move(file)), column_(column) {}
    const std::filesystem::path& File() const { return file_; }
    int Column() const { return column_; }
    [[noreturn]] void RaiseWithSuffix(const std::string& text, TFailureKind kind) const override {
        throw EScriptFileError(WithSuffix(text).OfKind(kind), file_, column_);
    }

private:
    std::filesystem::path file_;
    int column_;
};

// Runs a script file on the call thread as ExecuteScript runs a text, never holding it whole. It
// reads the file through first: to tell its code page, then to count its statements and refuse,
// before any of it runs, what no engine runs, while `logged` takes it: `logged` calls the `admit`
// it is given once it has read the file through, which raises where the file is refused. Then it
// runs the file window by window (see TScriptWindows), each as a text of its own, COPY data
// streamed. Until the run starts a cancel gives the reading up; from then on it stops the engine as
// in any script. A failure of the engine or of the layer is an EScriptFileError; one of the file or
// the log (EFOpenError, EInOutError, a NUL byte) raises as the editor's "Odpri..." and "Start"
// raise it.
TFileRun ExecuteScriptFile(TDriverConnection& connection, TTextFileBlocks& file,
                           const std::function<void(const std::function<void()>& admit)>& logged);
