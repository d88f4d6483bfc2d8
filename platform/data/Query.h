#pragma once
#include "Driver.h"
#include "ResultReader.h"
#include "ResultStore.h"
#include "ScriptFileRun.h"
#include "Strings.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDatabase;
class TDataSource;
class TTextFileBlocks;

// An SQL query component: SQL text, the name of the database it runs on, execute without a
// result, open with a result read forward in blocks. Changing the SQL text closes an open result.
// The engine calls run on the database's call thread while this thread waits; once open and
// looked at for more rows, the rest of the result is read there in the background. Owned by its
// window; used on the GUI thread only.
class TQuery {
public:
    TQuery();
    virtual ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    std::string Name;
    TStrings SQL;
    bool ParamCheck = true;

    const std::string& DatabaseName() const { return databaseName_; }
    // Only while closed.
    void SetDatabaseName(const std::string& name);

    // Rows the open reads itself, so they show at once; the rest come in the background.
    static constexpr int RowsReadOnOpen = 256;

    // Runs the text and reads the first block of its result; a failure on the way, also in
    // that block, fails the open and leaves the query closed.
    void Open();
    void Close();
    void ExecSQL();
    // What is told of a text once it is checked, before any of it runs: the dialect the engine
    // reads it in, and the parts the layer cut it into.
    using TAdmitted =
        std::function<void(const TSqlDialect& dialect, const std::vector<TScriptPart>& parts)>;
    // ExecSQL, with `admitted` called before the text runs.
    void ExecSQL(const TAdmitted& admitted);
    // What takes a script file before it runs, on the call thread: `admit`, called once the file
    // is read through, raises where the file is refused before any of it runs; `cancelled` tells
    // whether the command was cancelled meanwhile, for a wait of its own.
    using TFileLogged =
        std::function<void(TTextFileBlocks& file, const std::function<void()>& admit,
                           const std::function<bool()>& cancelled)>;
    // Runs a script file as ExecSQL runs a text, straight from the disk (ExecuteScriptFile);
    // `logged` takes the file first. RowsAffected tells as after ExecSQL.
    TFileRun ExecFile(const std::filesystem::path& file, const TFileLogged& logged);
    // Rows the last ExecSQL changed; -1 when the engine cannot tell.
    long long RowsAffected() const { return rowsAffected_; }
    bool Active() const { return active_; }

    // The open result: its fields and the rows taken so far.
    const std::vector<TFieldDef>& Fields() const { return fields_; }
    const TResultStore& Rows() const { return rows_; }
    // Takes the rows read in the background since, without waiting; the first call starts the
    // reading. A failure of the reading is raised once, after the rows before it are taken.
    void TakeArrivedRows();
    // Takes the rest of the result, read in one call that can be cancelled.
    void FetchAll();
    bool AllFetched() const { return !reader_ || reader_->Ended(); }
    // Seconds from the start of the open to the last row read, once all are read.
    std::optional<double> ReadSeconds() const;
    // The reading stopped at the memory ceiling (ResultMemory) while the result went on.
    bool Truncated() const { return reader_ && reader_->Stopped(); }

    void AttachDataSource(TDataSource* source);
    void DetachDataSource(TDataSource* source);

private:
    // The database, connected, and the text checked, with the statements it holds and the
    // parts it runs in: what both Open and ExecSQL do first.
    // The text is the query's own, not a copy (a dump's data are not held twice): while its
    // call runs, the window takes no input that could change it.
    struct TPrepared {
        TDatabase& Database;
        const std::string& Text;
        int Statements;
        std::vector<TScriptPart> Parts;
    };
    TPrepared Prepare();
    void NotifyDataSources();

    std::string databaseName_;
    TDatabase* database_ = nullptr;
    bool active_ = false;
    bool reading_ = false;
    // The open's start and its end, which is the reading's end for a result of one block.
    std::chrono::steady_clock::time_point openedAt_;
    std::chrono::steady_clock::time_point openEndedAt_;
    std::vector<TFieldDef> fields_;
    std::unique_ptr<TResultReader> reader_;
    TResultStore rows_;
    long long rowsAffected_ = 0;
    std::vector<TDataSource*> dataSources_;
};
