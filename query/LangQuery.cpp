#include "LangQuery.h"

#include "AppendFile.h"
#include "DrivePath.h"

TLangQuery::TLangQuery(void*) : TQuery() {}

TLangQuery::~TLangQuery() = default;

void TLangQuery::LoggedExecSQL() {
    ForceDirectories("C:\\Temp\\");
    AppendToLog("C:\\Temp\\Modify.Sql", SQL);
    ExecSQL();
}

void TLangQuery::AppendToLog(const std::string& fileName, const TStrings& lines) {
    if (lines.Count() == 0)
        return;
    TAppendFile log(NativePath(fileName));
    for (const std::string& line : lines.Lines())
        log.WriteLine(line);
    log.WriteLine("Go");
    log.WriteLine("");
    log.Flush();
    log.Close();
}
