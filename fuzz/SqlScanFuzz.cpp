#include "SqlScan.h"

#include <cstdint>
#include <string>

// Every byte string scans and splits without fault in every dialect; a text without statement has
// no parameters, and the statements lie in order inside the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    const TSqlDialect mariaDb{
        .BackslashEscapes = true, .HashComments = true, .BacktickNames = true};
    for (const TSqlDialect* dialect : {&SqliteDialect(), &PostgresDialect(), &mariaDb}) {
        const TSqlScan scan = ScanSql(sql, *dialect);
        if (!scan.HasStatement && !scan.Params.empty())
            __builtin_trap();
        for (const std::string& name : scan.Params)
            if (name.empty() || sql.find(":" + name) == std::string::npos)
                __builtin_trap();
        std::size_t end = 0;
        for (const TSqlStatement& statement : SplitStatements(sql, *dialect)) {
            if (statement.Begin < end || statement.End < statement.Begin || statement.End > size)
                __builtin_trap();
            end = statement.End;
        }
        if (SplitStatements(sql, *dialect).empty() == scan.HasStatement)
            __builtin_trap();
    }
    return 0;
}
