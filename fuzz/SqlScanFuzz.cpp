#include "SqlScan.h"

#include <cstdint>
#include <string>

// Every byte string scans without fault, and a text without statement has no parameters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    const TSqlScan scan = ScanSql(sql);
    if (!scan.HasStatement && !scan.Params.empty())
        __builtin_trap();
    for (const std::string& name : scan.Params)
        if (name.empty() || sql.find(":" + name) == std::string::npos)
            __builtin_trap();
    return 0;
}
