#include "DatabaseError.h"
#include "SqlLexer.h"
#include "SqlScan.h"
#include "StatementCutsCheck.h"
#include "odbc/OdbcEngine.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// Appends the kind of the token each byte of the text belongs to; the text starts inside `open`
// and leaves in it what it leaves open.
void MarkKinds(std::string_view sql, const TSqlDialect& dialect, TSqlOpen& open,
               std::vector<TSqlTokenKind>& kinds) {
    TSqlLexer lexer(sql, dialect, std::move(open));
    for (TSqlToken token; lexer.Next(token);)
        kinds.insert(kinds.end(), token.End - token.Begin, token.Kind);
    open = lexer.Open();
}

// Read line by line, each line starting inside what the one before left open, a text's bytes
// (line breaks aside) fall into the same kinds of tokens as when it is read whole.
void ExpectLinesReadAsTheWhole(const std::string& sql, const TSqlDialect& dialect) {
    std::vector<TSqlTokenKind> whole;
    TSqlOpen none;
    MarkKinds(sql, dialect, none, whole);
    std::vector<TSqlTokenKind> lines;
    TSqlOpen open;
    for (std::size_t begin = 0; begin <= sql.size();) {
        const std::size_t end = std::min(sql.find('\n', begin), sql.size());
        MarkKinds(std::string_view(sql).substr(begin, end - begin), dialect, open, lines);
        if (end < sql.size())
            lines.push_back(whole[end]);
        begin = end + 1;
    }
    if (lines != whole)
        __builtin_trap();
}
} // namespace

// The parts of a scan lie in order inside the text, and each holds the statements the split of its
// own text gives (or one, taken whole), which together are the scan's count, and which are the
// ones it hands the runner; its COPY data lie after it.
void ExpectPartsSplitAsCounted(const std::string& sql, const TSqlDialect& dialect,
                               const TSqlScan& scan) {
    std::size_t end = 0;
    int statements = 0;
    for (const TScriptPart& part : scan.Parts) {
        if (part.Begin < end || part.End < part.Begin || part.End > sql.size() ||
            part.StatementsBefore != statements || part.Runs < 1)
            __builtin_trap();
        // A statement between DELIMITER lines is one, whatever semicolons it holds.
        const std::string text = sql.substr(part.Begin, part.End - part.Begin);
        const std::size_t split = SplitStatements(text, dialect).size();
        if (split == 0 ||
            (part.Statements != 1 && split != static_cast<std::size_t>(part.Statements)) ||
            !CutAsSplit(text, part, dialect))
            __builtin_trap();
        statements += part.Statements * part.Runs;
        end = part.End;
        if (part.Copy && (part.Copy->Begin < part.End || part.Copy->End < part.Copy->Begin ||
                          part.Copy->End > sql.size()))
            __builtin_trap();
        if (part.Copy)
            end = part.Copy->End;
    }
    if (statements != scan.Statements)
        __builtin_trap();
}

// Every byte string scans and splits without fault in every dialect, or is refused for a client's
// command with the layer's error; a text without statement has no parameters, the scan's parts
// split as counted, and the statements lie in order inside the text. Lexed line by line it reads
// as it does whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string sql(reinterpret_cast<const char*>(data), size);
    for (const TSqlDialect* dialect :
         {&SqliteDialect(), &PostgresDialect(), OdbcEngine("MariaDB").Dialect}) {
        std::size_t end = 0;
        for (const TSqlStatement& statement : SplitStatements(sql, *dialect)) {
            if (statement.Begin < end || statement.End < statement.Begin || statement.End > size)
                __builtin_trap();
            end = statement.End;
        }
        ExpectLinesReadAsTheWhole(sql, *dialect);
        TSqlScan scan;
        try {
            scan = ScanSql(sql, *dialect);
        } catch (const EDatabaseError&) {
            continue;
        }
        if (scan.Statements == 0 && !scan.Params.empty())
            __builtin_trap();
        for (const std::string& name : scan.Params)
            if (name.empty() || (name != "?" && sql.find(":" + name) == std::string::npos))
                __builtin_trap();
        ExpectPartsSplitAsCounted(sql, *dialect, scan);
    }
    return 0;
}
