#include "OdbcConnection.h"

#include "DatabaseError.h"
#include "OdbcCursor.h"
#include "OdbcStatement.h"
#include "OdbcText.h"
#include "SqlLexer.h"
#include "SqlScan.h"

#include <algorithm>

namespace {
std::string DbmsName(TOdbcLink& link) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT bytes = 0;
    link.Check(SQLGetInfoW(link.Dbc(), SQL_DBMS_NAME, name, sizeof name - sizeof name[0], &bytes),
               SQL_HANDLE_DBC, link.Dbc());
    return BufferText(name, std::size(name));
}

// The text from its first token to its last, without the blanks and comments around them.
std::string_view WithoutComments(std::string_view text, const TSqlDialect& dialect) {
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (token.Kind != TSqlTokenKind::Blank && token.Kind != TSqlTokenKind::Comment) {
            begin = std::min(begin, token.Begin);
            end = token.End;
        }
    return begin == std::string_view::npos ? text : text.substr(begin, end - begin);
}

// A statement as the user wrote it, its comments included, without the semicolon that ends it;
// what follows that semicolon belongs to the next statement.
std::string StatementText(const std::string& sql, const TSqlStatement& statement,
                          const TOdbcEngine& engine) {
    const std::string_view text(sql.data() + statement.Begin,
                                statement.End - statement.Begin - (statement.Closed ? 1 : 0));
    return std::string(engine.MisreadsComments ? WithoutComments(text, *engine.Dialect) : text);
}

// Whether all the code of a statement lies inside code comments (/*! … */).
bool OnlyCodeComments(std::string_view text, const TSqlDialect& dialect) {
    bool inside = false;
    bool code = false;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (token.Kind == TSqlTokenKind::CodeMark) {
            code = true;
            inside = text[token.Begin] == '/'; // the opener, not the */
        } else if (token.Kind != TSqlTokenKind::Blank && token.Kind != TSqlTokenKind::Comment &&
                   !inside)
            return false;
    return code;
}

void AddChanged(long long& total, long long rows) {
    if (rows >= 0)
        total = (total < 0 ? 0 : total) + rows;
}
} // namespace

TOdbcConnection::TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc)
    : env_(std::move(env)), dbc_(std::move(dbc)), link_(dbc_.get()),
      engine_(OdbcEngine(DbmsName(link_))), batches_(TakesBatches()) {}

// MariaDB runs a batch only with the multi-statement option of the connection string or DSN;
// a harmless batch shows whether it is on.
bool TOdbcConnection::TakesBatches() {
    switch (engine_.Batches) {
    case TOdbcEngine::TBatches::Always:
        return true;
    case TOdbcEngine::TBatches::Never:
        return false;
    case TOdbcEngine::TBatches::IfEnabled:
        try {
            RunText(link_, "DO 1; DO 1");
            return true;
        } catch (const EDatabaseError&) {
            if (!Connected())
                throw;
            return false; // refused as a syntax error: one statement at a time
        }
    }
    return false;
}

long long TOdbcConnection::Execute(const std::string& sql) {
    if (batches_)
        return RunText(link_, sql);
    const std::vector<TSqlStatement> statements = SplitStatements(sql, Dialect());
    const int count = static_cast<int>(statements.size());
    long long changed = -1;
    for (int number = 1; number <= count; ++number) {
        StatementStarts(number);
        const TSqlStatement& statement = statements[static_cast<std::size_t>(number - 1)];
        AddChanged(changed, RunText(link_, StatementText(sql, statement, engine_)));
    }
    return changed;
}

// The last statement runs on its own, so its result streams while nothing follows it.
std::unique_ptr<TCursor> TOdbcConnection::Open(const std::string& sql) {
    const std::vector<TSqlStatement> statements = SplitStatements(sql, Dialect());
    if (statements.empty())
        throw EDatabaseError("No SQL statement available");
    const std::string last = StatementText(sql, statements.back(), engine_);
    if (engine_.HidesCodeResults && OnlyCodeComments(last, Dialect()))
        throw EDatabaseError("The ODBC driver shows no rows of a statement written wholly inside "
                             "/*! */ and fails on the statement after it; to open " +
                             last + ", write it without the /*! */");
    const int count = static_cast<int>(statements.size());
    if (count > 1)
        Execute(sql.substr(0, statements.back().Begin));
    StatementStarts(count);
    return std::make_unique<TOdbcCursor>(link_, last);
}
