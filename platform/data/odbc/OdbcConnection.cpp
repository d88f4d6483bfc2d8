#include "OdbcConnection.h"

#include "DatabaseError.h"
#include "EngineMessage.h"
#include "NearAtLine.h"
#include "OdbcCursor.h"
#include "OdbcErrors.h"
#include "OdbcStatement.h"
#include "OdbcText.h"
#include "ScriptRunner.h"
#include "SqlKeywords.h"
#include "SqlLexer.h"
#include "SqlScan.h"
#include "StatementError.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// What the driver tells of its connection; empty where it keeps no such information, or fails
// to give it without a word (MDB Tools').
std::string Information(TOdbcLink& link, SQLUSMALLINT type) {
    SQLWCHAR text[256] = {};
    SQLSMALLINT bytes = 0;
    const SQLRETURN rc = SQLGetInfoW(link.Dbc(), type, text, sizeof text - sizeof text[0], &bytes);
    if (!SQL_SUCCEEDED(rc) && !HasDiagnostic(SQL_HANDLE_DBC, link.Dbc()))
        return {};
    try {
        link.Check(rc, SQL_HANDLE_DBC, link.Dbc());
    } catch (const EDatabaseError& error) {
        if (!LacksInformation(error))
            throw;
        return {};
    }
    return BufferText(text, std::size(text));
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
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char* known) { return IsWord(word, known); });
}

[[noreturn]] void RefuseCodeComment(const std::string& statement, const char* verb) {
    throw EDatabaseError("The ODBC driver leaves the rows of a statement written wholly inside "
                         "/*! */ unread and fails on the statement after it; to " +
                         std::string(verb) + " " + statement + ", write it without the /*! */");
}

// A statement that creates a routine, trigger or event with a compound body: it starts with
// CREATE and holds semicolons, which the splitter leaves inside bodies only.
bool CreatesBody(std::string_view text, const TSqlDialect& dialect) {
    bool first = true;
    TSqlLexer lexer(text, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        if (token.Kind == TSqlTokenKind::Blank || token.Kind == TSqlTokenKind::Comment)
            continue;
        if (token.Kind == TSqlTokenKind::Semicolon)
            return true;
        if (std::exchange(first, false) &&
            (token.Kind != TSqlTokenKind::Word ||
             !IsWord(text.substr(token.Begin, token.End - token.Begin), "CREATE")))
            return false;
    }
    return false;
}

} // namespace

TOdbcConnection::TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc)
    : env_(std::move(env)), dbc_(std::move(dbc)), link_(dbc_.get()),
      engine_(OdbcEngine(Information(link_, SQL_DBMS_NAME))), batches_(TakesBatches()) {
    // A batch runs whole, so which of its statements spoke is not known.
    link_.OnInfo = [this](std::string text) {
        ReportMessage(batches_ ? 0 : Progress().Statement, std::move(text));
    };
}

TConnectionPlace TOdbcConnection::Place() {
    const std::string server = Information(link_, SQL_SERVER_NAME);
    const std::string database = Information(link_, SQL_DATABASE_NAME);
    // A file's driver may name the file as both.
    const bool one = server.empty() || database.empty() || server == database;
    return {one ? (server.empty() ? database : server) : server + "/" + database,
            Information(link_, SQL_DATA_SOURCE_READ_ONLY) == "Y"};
}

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
    const std::vector<TSqlStatement> statements = Statements(sql);
    RefuseHiddenRows(sql, statements);
    if (batches_)
        return RunText(link_, sql);
    const int count = static_cast<int>(statements.size());
    long long changed = -1;
    for (int number = 1; number <= count; ++number) {
        AdmitStatement(number);
        const TSqlStatement& statement = statements[static_cast<std::size_t>(number - 1)];
        try {
            const std::string text = StatementText(sql, statement, engine_);
            AddRowsChanged(changed, RunText(link_, text,
                                            engine_.FailsAfterBodies && CreatesBody(text, Dialect())
                                                ? TResults::FirstOnly
                                                : TResults::All));
        } catch (const EDatabaseError& error) {
            Fail(error, number, sql, statement);
        }
    }
    return changed;
}

// A text the layer counted as one statement goes whole, though semicolons stand in it: a routine
// between the client's DELIMITER lines.
std::vector<TSqlStatement> TOdbcConnection::Statements(const std::string& sql) const {
    std::vector<TSqlStatement> statements = SplitStatements(sql, Dialect());
    if (CallStatements() == 1 && statements.size() > 1)
        return {{statements.front().Begin, sql.size(), statements.front().Line, false}};
    return statements;
}

// Each statement before it ran as a call of its own, which autocommit committed unless the text
// opened a transaction, which ODBC does not tell.
void TOdbcConnection::Fail(const EDatabaseError& error, int number, const std::string& sql,
                           const TSqlStatement& statement) const {
    const int line = statement.Line;
    if (!Connected())
        throw LostFailure(error, number, line, TEarlierWork::CommittedUnlessInTransaction, 0);
    throw Failure(PlacedNear(error, sql, statement), number, line,
                  TEarlierWork::KeptUnlessInTransaction);
}

// The statement went as written (the engine that places so reads its comments right), so an
// offset in it is one in the text.
EDatabaseError TOdbcConnection::PlacedNear(const EDatabaseError& error, const std::string& sql,
                                           const TSqlStatement& statement) const {
    if (!engine_.PlacesNearLine)
        return error;
    const std::string_view text(sql.data() + statement.Begin, statement.End - statement.Begin);
    const std::size_t offset = NearAtLineOffset(error.Message(), text);
    if (offset == std::string_view::npos)
        return error;
    TEngineMessage message;
    message.Primary = error.Message();
    message.Position = offset;
    return EDatabaseError(
        WholeMessage(message, text, PartLine() - 1 + LineAt(sql, statement.Begin)),
        error.EngineCode(), statement.Begin + offset);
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
    const std::vector<TSqlStatement> statements = Statements(sql);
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
    try {
        return std::make_unique<TOdbcCursor>(link_, last);
    } catch (const ENoResultSet&) {
        throw; // the whole text was carried out
    } catch (const EDatabaseError& error) {
        Fail(error, count, sql, statements.back());
    }
}
