// The whole result out of the grid: copied to the clipboard, saved as CSV; beside the same text
// made by a plain loop over the engine, and the sqlite3 shell's own CSV.

#include "Cases.h"
#include "CopiedValues.h"
#include "Harness.h"
#include "RawSqlite.h"
#include "Tables.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "Database.h"
#include "Query.h"

#include <QApplication>
#include <QClipboard>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>

namespace {
// A shown grid over a query on an alias, as the console has it.
struct TGrid {
    explicit TGrid(const std::string& alias) : grid(nullptr, &source) {
        db.SetAliasName(alias);
        db.SetDatabaseName("DBBENCH");
        query.SetDatabaseName("DBBENCH");
        source.SetDataSet(&query);
        grid.resize(485, 416);
        grid.show();
        db.Open();
        QCoreApplication::processEvents();
    }
    void Open() {
        query.SQL.Clear();
        query.SQL.AddStrings(SplitLines(kSelectAll));
        query.Open();
    }

    TDatabase db;
    TQuery query;
    TDataSource source;
    TDBGrid grid;
};

void ReportValues(const TCopiedValues& values) {
    Report("cells", static_cast<double>(values.Cells()));
    Report("values", values.Print());
}

// The result's values as the engine holds them, read apart from the timed runs.
TCopiedValues SqliteValues(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kSelectAll.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const TStatementHandle owned(statement);
    const int columns = sqlite3_column_count(statement);
    TCopiedValues values;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < columns; ++column) {
            const int type = sqlite3_column_type(statement, column);
            if (type == SQLITE_INTEGER)
                values.AddNumber(static_cast<double>(sqlite3_column_int64(statement, column)));
            else if (type == SQLITE_FLOAT)
                values.AddNumber(sqlite3_column_double(statement, column));
            else
                values.AddText(
                    {reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column))});
        }
    return values;
}
} // namespace

// From "Open" until the clipboard holds every row: select all, copy.
void GridCopy(TCaseArgs& args) {
    TApplication application(args.argc, args.argv);
    application.Initialize();
    TGrid grid(args.Param(0));
    TSamples samples;
    for (long long run = 0; run < args.Number(1); ++run) {
        const double start = Now();
        grid.Open();
        grid.grid.selectAll();
        grid.grid.CopySelection(false);
        samples.Add(Now() - start);
        if (run == 0) {
            TCopiedValues values;
            values.AddCopiedText(QApplication::clipboard()->text().toStdString());
            ReportValues(values);
        }
        grid.query.Close();
        QApplication::clipboard()->clear();
    }
    Report("seconds", samples.Median());
}

// The same text by a plain loop: step, every value's text as the engine gives it, tabs and line
// breaks, onto the clipboard. Its reals have 15 digits where the grid's read back exactly, so
// the values are read once more, apart, for the suite to compare with the grid's.
void SqliteCopy(TCaseArgs& args) {
    QApplication application(args.argc, args.argv);
    const TSqliteHandle db = OpenRawSqlite(args.Param(0), SQLITE_OPEN_READONLY);
    TSamples samples;
    for (long long run = 0; run < args.Number(1); ++run) {
        const double start = Now();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), kSelectAll.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        const TStatementHandle owned(statement);
        const int columns = sqlite3_column_count(statement);
        std::string text;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!text.empty())
                text += '\n';
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    text += '\t';
                text.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            }
        }
        QApplication::clipboard()->setText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        samples.Add(Now() - start);
        QApplication::clipboard()->clear();
    }
    ReportValues(SqliteValues(db.get()));
    Report("seconds", samples.Median());
}

// From "Open" until the CSV file is complete: the grid's "Shrani kot CSV".
void GridCsv(TCaseArgs& args) {
    TApplication application(args.argc, args.argv);
    application.Initialize();
    TGrid grid(args.Param(0));
    Report("rss_before", PeakRss());
    TSamples samples;
    for (long long run = 0; run < args.Number(2); ++run) {
        const double start = Now();
        grid.Open();
        grid.grid.SaveAsCsv(args.Param(1));
        samples.Add(Now() - start);
        grid.query.Close();
    }
    Report("seconds", samples.Median());
}

// The sqlite3 shell writing the same result as CSV, timed from its start to its exit; its peak
// memory comes from the children's usage.
void Sqlite3Csv(TCaseArgs& args) {
    const std::string command =
        "sqlite3 -csv '" + args.Param(0) + "' '" + kSelectAll + "' > '" + args.Param(1) + "'";
    TSamples samples;
    for (long long run = 0; run < args.Number(2); ++run) {
        const double start = Now();
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
        samples.Add(Now() - start);
    }
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    Report("child_rss", static_cast<double>(usage.ru_maxrss) * 1024);
    Report("seconds", samples.Median());
}
