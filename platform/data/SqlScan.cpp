#include "SqlScan.h"

#include "CompoundBody.h"
#include "SqlLexer.h"

#include <algorithm>
#include <utility>

namespace {
bool IsContent(TSqlTokenKind kind) {
    return kind != TSqlTokenKind::Blank && kind != TSqlTokenKind::Comment &&
           kind != TSqlTokenKind::Semicolon;
}

// Where a text's statements start and end, token by token: a semicolon outside parentheses (a
// rule's action list) and outside a compound body ends one, the next content token starts the
// next.
class TStatementCuts {
public:
    enum class TCut { None, Starts, Ends, EndsNothing };

    explicit TStatementCuts(const TSqlDialect& dialect) : body_(dialect) {}

    TCut Take(const TSqlToken& token, std::string_view sql) {
        const std::string_view text = sql.substr(token.Begin, token.End - token.Begin);
        if (token.Kind == TSqlTokenKind::Semicolon && depth_ == 0 && !body_.Open()) {
            body_.StatementEnds();
            return std::exchange(content_, false) ? TCut::Ends : TCut::EndsNothing;
        }
        if (token.Kind == TSqlTokenKind::Semicolon)
            body_.TakeSemicolon();
        if (!IsContent(token.Kind))
            return TCut::None;
        depth_ += text == "(" ? 1 : (text == ")" && depth_ > 0 ? -1 : 0);
        body_.Take(token, text);
        return std::exchange(content_, true) ? TCut::None : TCut::Starts;
    }

private:
    int depth_ = 0;
    bool content_ = false;
    TCompoundBody body_;
};
} // namespace

const TSqlDialect& SqliteDialect() {
    static const TSqlDialect dialect{
        .CompoundBodies = true, .BracketNames = true, .BacktickNames = true};
    return dialect;
}

const TSqlDialect& PostgresDialect() {
    static const TSqlDialect dialect{.EscapeStrings = true,
                                     .DollarQuotes = true,
                                     .NestedComments = true,
                                     .CompoundBodies = true,
                                     .ArraySlices = true};
    return dialect;
}

TSqlScan ScanSql(std::string_view sql, const TSqlDialect& dialect) {
    TSqlScan scan;
    TStatementCuts cuts(dialect);
    TSqlLexer lexer(sql, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        if (cuts.Take(token, sql) == TStatementCuts::TCut::Starts)
            ++scan.Statements;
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
    using TCut = TStatementCuts::TCut;
    std::vector<TSqlStatement> statements;
    std::size_t start = 0;
    int line = 1;
    TStatementCuts cuts(dialect);
    TSqlLexer lexer(sql, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        switch (cuts.Take(token, sql)) {
        case TCut::Starts:
            statements.push_back({start, sql.size(), line, false});
            break;
        case TCut::Ends:
            statements.back().End = token.End;
            statements.back().Closed = true;
            start = token.End;
            break;
        case TCut::EndsNothing:
            start = token.End;
            break;
        case TCut::None:
            break;
        }
        line += static_cast<int>(std::count(sql.begin() + static_cast<std::ptrdiff_t>(token.Begin),
                                            sql.begin() + static_cast<std::ptrdiff_t>(token.End),
                                            '\n'));
    }
    return statements;
}
