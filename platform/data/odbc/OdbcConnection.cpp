#include "OdbcConnection.h"

#include "DatabaseError.h"
#include "OdbcCursor.h"
#include "OdbcErrors.h"
#include "OdbcStatement.h"
#include "OdbcText.h"
#include "SqlKeywords.h"
#include "SqlLexer.h"
#include "SqlScan.h"
#include "StatementError.h"
#include "mariadb/NearAtLine.h"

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
std::string StatementText(const TStatementText& statement, const TOdbcEngine& engine) {
    const std::string_view text =
        statement.Text.substr(0, statement.Text.size() - (statement.Closed ? 1 : 0));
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
                         std::string(verb) + " " + statement + ", write it without the /*! */")
        .OfKind(TFailureKind::Refused);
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

// A setting's value as the engine shows it, read as bytes, which every driver gives (psqlODBC's
// ANSI build gives no wide text); a setting's value is a short name.
std::string SettingValue(TOdbcLink& link, const std::string& setting) {
    TOdbcStatement statement(link);
    statement.ExecDirect("SELECT current_setting('" + setting + "')");
    SQLCHAR value[128] = {};
    SQLLEN length = 0;
    if (statement.Check(SQLFetch(statement.Handle())) == SQL_NO_DATA ||
        statement.Check(SQLGetData(statement.Handle(), 1, SQL_C_CHAR, value, sizeof value,
                                   &length)) == SQL_NO_DATA ||
        length < 0 || static_cast<std::size_t>(length) >= sizeof value)
        throw EDatabaseError("The engine did not show its " + setting);
    return {reinterpret_cast<const char*>(value), static_cast<std::size_t>(length)};
}
} // namespace

// A source that can only read (a desktop file through MDB Tools) needs no statement.
TOdbcConnection::TOdbcConnection(TOdbcEnvHandle env, TOdbcDbcHandle dbc, TOdbcSession session)
    : env_(std::move(env)), dbc_(std::move(dbc)), link_(dbc_.get()),
      engine_(OdbcEngine(Information(link_, SQL_DBMS_NAME), Information(link_, SQL_DRIVER_NAME))),
      session_(std::move(session)),
      onlyReads_(OnlyReads(Information(link_, SQL_DBMS_NAME)) ||
                 Information(link_, SQL_DATA_SOURCE_READ_ONLY) == "Y") {
    link_.Narrow = engine_.NarrowKeepsBytes;
    // A batch runs whole, so which of its statements spoke is not known.
    link_.OnInfo = [this](std::string text) { Book().Message(std::move(text), !engine_.Batches); };
    if (!session_.ReadOnly)
        return;
    const std::string statement = ReadOnlyStatement(engine_);
    if (!statement.empty())
        RunText(link_, statement);
    else if (!onlyReads_)
        throw EDatabaseError("READ ONLY = YES is not known for the engine " +
                             Information(link_, SQL_DBMS_NAME) +
                             ": remove the key, or give a login that can only read");
}

// The driver asks for the database each time, so a USE the user ran shows.
TConnectionPlace TOdbcConnection::Place() {
    std::string server = Information(link_, SQL_SERVER_NAME);
    if (!server.empty() && !session_.Port.empty() && server.find(':') == std::string::npos)
        server += ":" + session_.Port;
    const std::string database = Information(link_, SQL_DATABASE_NAME);
    // A file's driver may name the file as both.
    const bool one = server.empty() || database.empty() || server == database;
    return {one ? (server.empty() ? database : server) : server + "/" + database,
            session_.ReadOnly || onlyReads_};
}

long long TOdbcConnection::RunStatement(const TStatementText& statement) {
    const std::string text = StatementText(statement, engine_);
    try {
        return RunText(link_, text,
                       engine_.FailsAfterBodies && CreatesBody(text, Dialect())
                           ? TResults::FirstOnly
                           : TResults::All);
    } catch (const EDatabaseError& error) {
        throw PlacedNear(error, statement);
    }
}

// The statement runs on its own, so its result streams while nothing follows it.
std::unique_ptr<TCursor> TOdbcConnection::OpenStatement(const TStatementText& statement) {
    try {
        return std::make_unique<TOdbcCursor>(link_, StatementText(statement, engine_));
    } catch (const ENoResultSet&) {
        throw; // carried out
    } catch (const EDatabaseError& error) {
        throw PlacedNear(error, statement);
    }
}

// The engine places an error in the batch as it was sent, of which nothing tells the statement,
// and tells no state: once the batch has run, each of its statements ended, the state unknown.
long long TOdbcConnection::RunBatch(const TBatch& batch, TBatchFacts& facts) {
    facts.Starts(1);
    const long long changed = RunText(link_, batch.Text);
    for (std::size_t number = 1; number <= batch.Statements.size(); ++number)
        facts.Ended(static_cast<int>(number), TTransactionState::Unknown, false);
    return changed;
}

// The value comes from the server, but goes back quoted as any text would.
std::function<void()> TOdbcConnection::KeepAcrossFile() {
    const std::string setting = TextSetting(engine_);
    if (setting.empty())
        return {};
    std::string quoted;
    for (const char c : SettingValue(link_, setting))
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return
        [this, statement = "SET " + setting + " = '" + quoted + "'"] { RunText(link_, statement); };
}

// The statement went as written (the engine that places so reads its comments right), so an
// offset in it is one in the text.
EDatabaseError TOdbcConnection::PlacedNear(const EDatabaseError& error,
                                           const TStatementText& statement) const {
    return engine_.PlacesNearLine ? PlacedNearAtLine(error, statement) : error;
}

// A statement wholly inside code comments that may return rows, or is opened. Which words return
// none is known only by the word, but a refusal is the safe side of a guess.
void TOdbcConnection::Refuse(const TStatementText& statement, bool opens) const {
    if (!engine_.HidesCodeResults)
        return;
    const std::string text = StatementText(statement, engine_);
    const std::optional<std::string_view> word = CodeCommentWord(text, Dialect());
    // Opened, it would show none of its rows, whatever it is.
    if (word && (opens || !ReturnsNoRows(*word)))
        RefuseCodeComment(text, opens ? "open" : "run");
}
