#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "DatabaseError.h"
#include "ScriptRunner.h"
#include "Session.h"
#include "SqlScan.h"
#include "StatementError.h"
#include "TextFileBlocks.h"

#include <algorithm>
#include <utility>

namespace {
// An engine reads a text only up to a NUL character, or never past it: refused, not cut short.
void RefuseNulCharacter(const std::string& text) {
    const auto nul = text.find('\0');
    if (nul == std::string::npos)
        return;
    const int line = LineAt(text, nul);
    throw EDatabaseError("Line " + std::to_string(line) +
                             " of the SQL text holds a NUL character (U+0000), which no statement "
                             "may contain; remove it and run the text again",
                         {}, nul)
        .OnLine(line)
        .OfKind(TFailureKind::Refused);
}

// What a file run in the console's own session changes that the driver sends and reads text by
// is put back after it, after a failure too, so what the user types next reaches the engine as
// before; a failure to put it back is told with the file's own.
TFileRun KeepingSession(TDriverConnection& connection, const std::function<TFileRun()>& run) {
    const std::function<void()> putBack = connection.KeepAcrossFile();
    if (!putBack)
        return run();
    TFileRun done;
    try {
        done = run();
    } catch (const EDatabaseError& failure) {
        if (!connection.Connected())
            throw;
        try {
            putBack();
        } catch (const EDatabaseError& also) {
            failure.RaiseWithSuffix(
                "\nThe session's text setting was not put back: " + also.Message(), failure.Kind());
        }
        throw;
    }
    putBack();
    return done;
}
} // namespace

TQuery::TQuery() {
    SQL.OnChange = [this] { Close(); };
}

TQuery::~TQuery() {
    Close();
    for (TDataSource* source : dataSources_)
        source->DataSetGone();
}

void TQuery::SetDatabaseName(const std::string& name) {
    if (Active())
        throw EDatabaseError(Name + ": Cannot perform this operation on an open dataset");
    databaseName_ = name;
}

TQuery::TPrepared TQuery::Prepare() {
    TDatabase& database = Session().OpenDatabase(databaseName_);
    const std::string& text = SQL.Text();
    TSqlScan scan = ScanSql(text, database.Connection().Dialect());
    if (scan.Statements == 0)
        throw EDatabaseError((Name.empty() ? "" : Name + ": ") + "No SQL statement available")
            .OfKind(TFailureKind::Refused);
    RefuseNulCharacter(text);
    if (ParamCheck && !scan.Params.empty())
        throw EDatabaseError("No value for parameter '" + scan.Params.front() + "'")
            .OfKind(TFailureKind::Refused);
    return {database, text, scan.Statements, std::move(scan.Parts)};
}

void TQuery::Open() {
    if (Active())
        return;
    // Named rather than structured bindings, which clang before 16 lets no lambda capture.
    const TPrepared prepared = Prepare();
    TDatabase& database = prepared.Database;
    std::unique_ptr<TCursor> cursor;
    std::vector<TFieldDef> fields;
    TResultStore rows;
    const auto openedAt = std::chrono::steady_clock::now();
    // A result that ends in its first block ends its statement at once.
    database.Run(
        TCallKind::Open,
        [&] {
            auto opened = OpenScript(database.Connection(), prepared.Text, prepared.Parts);
            fields = opened->Fields();
            rows = TResultStore(static_cast<int>(fields.size()));
            if (opened->Fetch(RowsReadOnOpen, rows) == RowsReadOnOpen)
                cursor = std::move(opened);
        },
        prepared.Statements);
    fields_ = std::move(fields);
    if (cursor)
        reader_ = std::make_unique<TResultReader>(std::move(cursor), rows.RowCount(),
                                                  rows.ByteSize(), database.ResultMemory());
    rows_ = std::move(rows);
    openedAt_ = openedAt;
    openEndedAt_ = std::chrono::steady_clock::now();
    active_ = true;
    database_ = &database;
    database.AttachDataSet(this);
    NotifyDataSources();
}

// The reader, and with it the statement, ends on the call thread, after any piece it reads. A
// piece still on its way is cancelled: nobody will look at its rows, and the rows of a query
// can take as long as the query (a scan that finds its next row only at the end of a table).
void TQuery::Close() {
    if (!active_)
        return;
    database_->Calls().RefuseOverlap(); // before the reading it may be using is stopped
    TDatabase* database = std::exchange(database_, nullptr);
    database->Calls().SetIdleWork(nullptr);
    if (reading_ && !reader_->Ended())
        database->Connection().RequestCancel();
    // Out of reach of this thread first: it may look for rows while it waits.
    std::unique_ptr<TResultReader> reader = std::move(reader_);
    active_ = false;
    reading_ = false;
    fields_.clear();
    rows_ = TResultStore();
    // The grid lets the rows go before the statement's end is awaited: the wait then paints
    // the closed result, not the rows it is done with.
    NotifyDataSources();
    if (reader)
        database->Run(TCallKind::Close, [&reader] { reader.reset(); });
    database->DetachDataSet(this);
    database->ReleaseUnused();
}

void TQuery::ExecSQL() {
    ExecSQL([](const TSqlDialect&, const std::vector<TScriptPart>&) {});
}

void TQuery::ExecSQL(const TAdmitted& admitted) {
    Close();
    const TPrepared prepared = Prepare();
    admitted(prepared.Database.Connection().Dialect(), prepared.Parts);
    TDatabase& database = prepared.Database;
    database.Run(
        TCallKind::Execute,
        [&] {
            rowsAffected_ = ExecuteScript(database.Connection(), prepared.Text, prepared.Parts);
        },
        prepared.Statements);
    database.ReleaseUnused();
}

TFileRun TQuery::ExecFile(const std::filesystem::path& file, const TFileLogged& logged) {
    Close();
    TDatabase& database = Session().OpenDatabase(databaseName_);
    TTextFileBlocks blocks(file);
    TFileRun run;
    database.RunInOwnSession(TCallKind::Execute, [&] {
        TDriverConnection& connection = database.Connection(); // the file's session
        const auto cancelled = [&connection] { return connection.Book().CancelRequested(); };
        run = KeepingSession(connection, [&] {
            return ExecuteScriptFile(connection, blocks, [&](const std::function<void()>& admit) {
                logged(blocks, admit, cancelled);
            });
        });
    });
    rowsAffected_ = run.RowsChanged;
    database.ReleaseUnused();
    return run;
}

// The reading starts with the first look for rows, so it does not compete with showing the
// first ones.
void TQuery::TakeArrivedRows() {
    if (!reader_)
        return;
    if (!reading_) {
        reading_ = true;
        database_->Calls().SetIdleWork([reader = reader_.get()] { return reader->ReadPiece(); });
    }
    try {
        reader_->Take(rows_);
    } catch (...) {
        database_->RethrowFailure();
    }
}

void TQuery::FetchAll() {
    if (!reader_)
        return;
    TakeArrivedRows();
    if (!reader_->Ended())
        database_->Run(TCallKind::Fetch, [reader = reader_.get()] {
            while (reader->ReadPiece()) {
            }
        });
    TakeArrivedRows();
}

std::optional<double> TQuery::ReadSeconds() const {
    if (!active_ || !AllFetched())
        return std::nullopt;
    const auto end = reader_ ? reader_->EndedAt() : openEndedAt_;
    return std::chrono::duration<double>(end - openedAt_).count();
}

void TQuery::AttachDataSource(TDataSource* source) {
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
}

void TQuery::DetachDataSource(TDataSource* source) {
    std::erase(dataSources_, source);
}

void TQuery::NotifyDataSources() {
    for (TDataSource* source : dataSources_)
        source->StateChanged();
}
