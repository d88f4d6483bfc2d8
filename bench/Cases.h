#pragma once
#include <string>
#include <vector>

// What a case is started with: the process's own arguments (Qt takes its own from them) and the
// case's parameters, the words after its name.
struct TCaseArgs {
    int& argc;
    char** argv;
    std::vector<std::string> Params;

    const std::string& Param(std::size_t index) const;
    long long Number(std::size_t index) const;
};

using TCase = void (*)(TCaseArgs& args);

// The case of that name; raises for an unknown one.
TCase FindCase(const std::string& name);

// The cases, by the file that holds them. Each reports "seconds" (the median of its runs) and
// the figures named beside it.
void GridFirstBlock(TCaseArgs& args);     // alias runs: also "drawn_seconds"
void GridScroll(TCaseArgs& args);         // alias runs: also "rows", "rss_before"
void SqliteFirstBlock(TCaseArgs& args);   // file rows runs
void SqliteScroll(TCaseArgs& args);       // file runs [text]: also "rows", "value_bytes"
void PostgresFirstBlock(TCaseArgs& args); // connect-string rows runs
void PostgresScroll(TCaseArgs& args);     // connect-string runs: also "rows", "value_bytes"
void OdbcFirstBlock(TCaseArgs& args);     // ODBC connect-string rows runs
void OdbcScroll(TCaseArgs& args);         // ODBC connect-string runs: also "rows", "value_bytes"
void MariaDbFirstBlock(TCaseArgs& args);  // "port database" rows runs
void MariaDbScroll(TCaseArgs& args);      // "port database" runs: also "rows", "value_bytes"
void StartLog(TCaseArgs& args);    // alias runs: "raw_seconds", "exec_seconds", "logged_seconds"
void StartUp(TCaseArgs& args);     // "shown_at"
void StartUpQt(TCaseArgs& args);   // "shown_at"
void LoadSql(TCaseArgs& args);     // file runs [plain]
void TypeAtEnd(TCaseArgs& args);   // file runs [plain]
void LoadSqlQt(TCaseArgs& args);   // file runs
void History(TCaseArgs& args);     // lines runs
void GridCopy(TCaseArgs& args);    // alias runs: also "cells", "values" (TCopiedValues)
void SqliteCopy(TCaseArgs& args);  // file runs: also "cells", "values"
void GridCsv(TCaseArgs& args);     // alias csv-path runs: also "rss_before"
void Sqlite3Csv(TCaseArgs& args);  // file csv-path runs: also "child_rss"
void ScriptStart(TCaseArgs& args); // alias script runs
void ScriptOpen(TCaseArgs& args);  // alias script runs
void FileStart(TCaseArgs& args);   // alias script runs
void RawSqliteScript(TCaseArgs& args); // file script runs
void ShellScript(TCaseArgs& args);     // script runs command…
void MakeSqliteTable(TCaseArgs& args); // file rows
void MakeScript(TCaseArgs& args);      // file statements [select]
void MakeSqlFile(TCaseArgs& args);     // file bytes
void Idle(TCaseArgs& args);            // [qt]: the floor of a case process
