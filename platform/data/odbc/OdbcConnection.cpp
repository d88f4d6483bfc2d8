#include "OdbcConnection.h"

#include "DatabaseError.h"
#include "OdbcCursor.h"
#include "OdbcStatement.h"
#include "OdbcText.h"
#include "SqlLexer.h"
#include "SqlScan.h"
#include "StatementError.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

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

// For a statement whose code lies wholly inside code comments (/*! … */): its first word, empty
// when it has none; nothing for any other statement.
std::optional<std::string_view> CodeCommentWord(std::string_view text, const TSqlDialect& dialect) {
    bool inside = false;
    std::optional<std::string_view> word;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        if (token.Kind == TSqlTokenKind::CodeMark) {
            inside = text[token.Begin] == '/'; // the opener, not the */
            word = word.value_or(std::string_view());
        } else if (token.Kind != TSqlTokenKind::Blank && token.Kind != TSqlTokenKind::Comment) {
            if (!inside)
                return std::nullopt;
            if (word->empty())
                word = text.substr(token.Begin, token.End - token.Begin);
        }
    }
    return word;
}

// The words that open the statements dumps wrap in code comments, none of which returns rows.
bool ReturnsNoRows(std::string_view word) {
    static const char* const words[] = {
        "ALTER", "CREATE", "DROP",     "SET",       "INSERT",  "REPLACE", "UPDATE", "DELETE",
        "LOCK",  "UNLOCK", "RENAME",   "TRUNCATE",  "GRANT",   "REVOKE",  "USE",    "FLUSH",
        "START", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "DO",      "LOAD"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* known) {
        return std::equal(
            word.begin(), word.end(), known, known + std::strlen(known),
            [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    });
}

[[noreturn]] void RefuseCodeComment(const std::string& statement, const char* verb) {
    throw EDatabaseError("The ODBC driver leaves the rows of a statement written wholly inside "
                         "/*! */ unread and fails on the statement after it; to " +
                         std::string(verb) + " " + statement + ", write it without the /*! */");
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
    if (batches_ && !engine_.HidesCodeResults)
        return RunText(link_, sql);
    const std::vector<TSqlStatement> statements = SplitStatements(sql, Dialect());
    RefuseHiddenRows(sql, statements);
    if (batches_)
        return RunText(link_, sql);
    const int count = static_cast<int>(statements.size());
    long long changed = -1;
    for (int number = 1; number <= count; ++number) {
        AdmitStatement(number);
        const TSqlStatement& statement = statements[static_cast<std::size_t>(number - 1)];
        try {
            AddChanged(changed, RunText(link_, StatementText(sql, statement, engine_)));
        } catch (const EDatabaseError& error) {
            // Each statement before it ran as a call of its own, which autocommit committed
            // unless the text opened a transaction, which ODBC does not tell.
            if (!Connected())
                throw LostConnectionFailure(error, number, statement.Line,
                                            TEarlierWork::CommittedUnlessInTransaction, 0);
            throw;
        }
    }
    return changed;
}

// Before any of the text runs: a statement wholly inside code comments that may return rows.
// Which words return none is known only by the word, but a refusal is the safe side of a guess.
void TOdbcConnection::RefuseHiddenRows(const std::string& sql,
                                       const std::vector<TSqlStatement>& statements) const {
    if (!engine_.HidesCodeResults)
        return;
    for (const TSqlStatement& statement : statements) {
        const std::string text = StatementText(sql, statement, engine_);
        const std::optional<std::string_view> word = CodeCommentWord(text, Dialect());
        if (word && !ReturnsNoRows(*word))
            RefuseCodeComment(text, "run");
    }
}

// The last statement runs on its own, so its result streams while nothing follows it.
std::unique_ptr<TCursor> TOdbcConnection::Open(const std::string& sql) {
    const std::vector<TSqlStatement> statements = SplitStatements(sql, Dialect());
    if (statements.empty())
        throw EDatabaseError("No SQL statement available");
    const std::string last = StatementText(sql, statements.back(), engine_);
    // Opened, it would show none of its rows, whatever it is.
    if (engine_.HidesCodeResults && CodeCommentWord(last, Dialect()))
        RefuseCodeComment(last, "open");
    const int count = static_cast<int>(statements.size());
    if (count > 1)
        Execute(sql.substr(0, statements.back().Begin));
    AdmitStatement(count);
    return std::make_unique<TOdbcCursor>(link_, last);
}
