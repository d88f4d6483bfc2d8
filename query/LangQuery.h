#pragma once
#include "Query.h"
#include "Strings.h"

#include <functional>
#include <string>

// SQL dialects the query can be described in; none of its operations reads it.
enum TDBType { dtStandardSQL, dtMSSql7, dtInformix, dtMsAccess };

using TNotifyEvent = std::function<void(void* sender)>;

// A query that appends the text of every statement it executes to the modification log first,
// so each change the program makes leaves a record whether or not it succeeds. Owned by its
// window; GUI thread only.
class TLangQuery : public TQuery {
public:
    explicit TLangQuery(void* owner = nullptr);
    ~TLangQuery() override;

    std::string Columns;
    TDBType DataType = dtStandardSQL;
    std::string MasterTable;
    std::string FromClause;
    std::string HavingClause;
    std::string GroupByClause;
    std::string OrderByClause;
    std::string Tables;
    std::string WhereClause;
    std::string KontoLength;
    TNotifyEvent OnInsert;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnDelete;

    // Logs the SQL text once it is checked, then executes it without a result set.
    void LoggedExecSQL();
    // Logs a script file whole once it is checked, then runs it from the disk (ExecFile).
    TFileRun LoggedExecFile(const std::filesystem::path& file);
    // Appends one batch: the lines, "Go" and an empty line, each ended by CR LF (a line break
    // inside quotes of the parts' statements, read by the dialect, as it was). It is written
    // off this thread, which waits for it as for a database call: a cancel meanwhile, while
    // another program holds the log's lock or while it is written, leaves the log as it was and
    // raises.
    static void AppendToLog(const std::string& fileName, const TStrings& lines,
                            const TSqlDialect& dialect, const std::vector<TScriptPart>& parts);
    // The same for a file's text as it reaches the engine (its bytes as they stand, unless it
    // is read from Windows-1250 or UTF-16), streamed from the file block by block, kept
    // only where `admit` does not raise once they have ended; on the database's call thread,
    // where `cancelled` gives up the wait for the lock.
    static void AppendFileToLog(const std::string& fileName, TTextFileBlocks& file,
                                const std::function<void()>& admit,
                                const std::function<bool()>& cancelled);
};
