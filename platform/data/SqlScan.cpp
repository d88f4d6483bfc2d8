#include "SqlScan.h"

#include "SqlLexer.h"

#include <algorithm>

namespace {
bool IsContent(TSqlTokenKind kind) {
    return kind != TSqlTokenKind::Blank && kind != TSqlTokenKind::Comment &&
           kind != TSqlTokenKind::Semicolon;
}
} // namespace

const TSqlDialect& SqliteDialect() {
    static const TSqlDialect dialect{.BracketNames = true, .BacktickNames = true};
    return dialect;
}

const TSqlDialect& PostgresDialect() {
    static const TSqlDialect dialect{
        .EscapeStrings = true, .DollarQuotes = true, .NestedComments = true};
    return dialect;
}

TSqlScan ScanSql(std::string_view sql, const TSqlDialect& dialect) {
    TSqlScan scan;
    TSqlLexer lexer(sql, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        scan.HasStatement = scan.HasStatement || IsContent(token.Kind);
        if (token.Kind == TSqlTokenKind::Parameter) {
            const std::size_t skip = sql[token.Begin] == ':' ? 1 : 0;
            const std::string_view name =
                sql.substr(token.Begin + skip, token.End - token.Begin - skip);
            scan.Params.emplace_back(name.empty() ? "?" : name);
        }
    }
    return scan;
}

std::size_t StatementStart(std::string_view sql, std::size_t pos, const TSqlDialect& dialect) {
    pos = std::min(pos, sql.size());
    TSqlLexer lexer(sql.substr(pos), dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (IsContent(token.Kind))
            return pos + token.Begin;
    return std::string_view::npos;
}

bool HasStatementFrom(std::string_view sql, std::size_t pos, const TSqlDialect& dialect) {
    return StatementStart(sql, pos, dialect) != std::string_view::npos;
}

std::vector<TSqlStatement> SplitStatements(std::string_view sql, const TSqlDialect& dialect) {
    std::vector<TSqlStatement> statements;
    std::size_t start = 0;
    int line = 1;
    int depth = 0;
    bool content = false;
    TSqlLexer lexer(sql, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        const char c = sql[token.Begin];
        if (token.Kind == TSqlTokenKind::Semicolon && depth == 0) {
            if (content)
                statements.back().End = token.End;
            start = token.End;
            content = false;
        } else if (IsContent(token.Kind)) {
            if (!content)
                statements.push_back({start, sql.size(), line});
            content = true;
            depth += c == '(' ? 1 : (c == ')' && depth > 0 ? -1 : 0);
        }
        line += static_cast<int>(std::count(sql.begin() + static_cast<std::ptrdiff_t>(token.Begin),
                                            sql.begin() + static_cast<std::ptrdiff_t>(token.End),
                                            '\n'));
    }
    return statements;
}
