#include "MariaDbConnection.h"

#include "ConnectRetry.h"
#include "MariaDbCursor.h"
#include "MariaDbErrors.h"
#include "MariaDbResults.h"
#include "NearAtLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace {
// What goes to the server: the statement as the user wrote it, comments included, without the
// semicolon that ends it, which the server would take for the start of another; so the place
// the server names in it is one in the user's statement.
std::string_view Sent(const TStatementText& statement) {
    return statement.Text.substr(0, statement.Text.size() - (statement.Closed ? 1 : 0));
}

// The session's tx_read_only, where the last command changed it, as the session tracker tells:
// the system variables come as name, value, name, value...
std::optional<bool> TrackedReadOnly(MYSQL* mysql) {
    std::optional<bool> readOnly;
    const char* data = nullptr;
    std::size_t length = 0;
    std::string_view name;
    bool isName = true;
    for (int end =
             mysql_session_track_get_first(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length);
         end == 0; end = mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data,
                                                      &length)) {
        const std::string_view text(data, length);
        if (!isName && name == "tx_read_only")
            readOnly = text == "ON" || text == "1";
        name = text;
        isName = !isName;
    }
    return readOnly;
}
} // namespace

TMariaDbConnection::TMariaDbConnection(TMysqlHandle mysql, TMariaDbTarget target,
                                       const TMariaDbLogin& login)
    : target_(std::move(target)), login_(login) {
    link_.Book = &Book();
    Attach(std::move(mysql));
}

// The kill and the drop follow the session to the node it is now on.
void TMariaDbConnection::Attach(TMysqlHandle mysql) {
    link_.Mysql = std::move(mysql);
    link_.Lost = false;
    const char* host = nullptr;
    unsigned int port = 0;
    mariadb_get_infov(link_.Get(), MARIADB_CONNECTION_HOST, &host);
    mariadb_get_infov(link_.Get(), MARIADB_CONNECTION_PORT, &port);
    node_ = {host ? host : "", port};
    link_.Killer.Aim(target_, node_, login_, mysql_thread_id(link_.Get()));
    socket_ = TSocketHold(static_cast<int>(mysql_get_socket(link_.Get())));
    // For the session's life, its autocommitted statements too; a reconnect sets it again.
    if (target_.ReadOnly && mysql_query(link_.Get(), "SET SESSION TRANSACTION READ ONLY") != 0)
        throw link_.Failure();
    AskReadOnly();
    Settle();
}

// Asked once a session is made; from then on the session's own changes come with each command's
// answer (Settle), so that asking the place after a command sends no statement, which would
// reset what the session tells of the user's last one (ROW_COUNT(), FOUND_ROWS()). A server
// set read only meanwhile shows from the next reconnect.
void TMariaDbConnection::AskReadOnly() {
    if (mysql_query(link_.Get(),
                    "SET SESSION session_track_system_variables = CONCAT_WS(',', "
                    "NULLIF(@@session_track_system_variables, ''), 'tx_read_only')") != 0)
        throw link_.Failure();
    if (mysql_query(link_.Get(), "SELECT @@global.read_only, @@session.tx_read_only") != 0)
        throw link_.Failure();
    const TMysqlResult result(mysql_store_result(link_.Get()));
    if (!result)
        throw link_.Failure();
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    const auto on = [row](int column) {
        return row && row[column] && std::string_view(row[column]) != "0";
    };
    serverReadOnly_ = on(0);
    sessionReadOnly_ = on(1);
}

void TMariaDbConnection::Send(const TStatementText& statement) {
    link_.Killer.AwaitLast(kMariaDbKillAnswer);
    const std::string_view sent = Sent(statement);
    if (mysql_real_query(link_.Get(), sent.data(), sent.size()) != 0) {
        const EDatabaseError failure = link_.Failure();
        Settle();
        throw PlacedNearAtLine(failure, statement);
    }
}

// The server's status after each command: whether a transaction is open.
void TMariaDbConnection::Settle() {
    unsigned int status = 0;
    mariadb_get_infov(link_.Get(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    serverStatus_ = status;
    if (const std::optional<bool> readOnly = TrackedReadOnly(link_.Get()))
        sessionReadOnly_ = *readOnly;
}

long long TMariaDbConnection::RunStatement(const TStatementText& statement) {
    Send(statement);
    return TakeResults(statement);
}

// A statement without a result set has been carried out: what follows it is read off.
std::unique_ptr<TCursor> TMariaDbConnection::OpenStatement(const TStatementText& statement) {
    Send(statement);
    if (mysql_field_count(link_.Get()) == 0) {
        TakeResults(statement);
        throw ENoResultSet();
    }
    try {
        auto cursor = std::make_unique<TMariaDbCursor>(link_);
        Settle();
        return cursor;
    } catch (const EDatabaseError& error) {
        Settle();
        throw PlacedNearAtLine(error, statement);
    }
}

// Every result of the statement that went, read off; the rows they changed.
long long TMariaDbConnection::TakeResults(const TStatementText& statement) {
    long long changed = -1;
    try {
        TakeResult(link_, changed);
        TakeFurtherResults(link_, changed);
    } catch (const EDatabaseError& error) {
        Settle();
        throw PlacedNearAtLine(error, statement);
    }
    ReportWarnings();
    Settle();
    return changed;
}

// As the mariadb client shows them: "Note (Code 1051): Unknown table 'vedrun.t'".
void TMariaDbConnection::ReportWarnings() {
    if (mysql_warning_count(link_.Get()) == 0)
        return;
    if (mysql_query(link_.Get(), "SHOW WARNINGS") != 0)
        throw link_.Failure();
    const TMysqlResult result(mysql_store_result(link_.Get()));
    if (!result)
        throw link_.Failure();
    while (const MYSQL_ROW row = mysql_fetch_row(result.get()))
        Book().Message(std::string(row[0] ? row[0] : "") + " (Code " + (row[1] ? row[1] : "") +
                           "): " + (row[2] ? row[2] : ""),
                       true);
}

TTransactionState TMariaDbConnection::Transaction() const {
    if (link_.Lost)
        return TTransactionState::Unknown;
    return serverStatus_ & SERVER_STATUS_IN_TRANS ? TTransactionState::Open
                                                  : TTransactionState::Idle;
}

// The database the session is in now, as the server tracks it (USE follows), and whether it may
// write; asks the server nothing.
TConnectionPlace TMariaDbConnection::Place() {
    return {node_.Name() + "/" + Schema(), serverReadOnly_ || sessionReadOnly_};
}

std::string TMariaDbConnection::Schema() const {
    const char* schema = nullptr;
    mariadb_get_infov(link_.Get(), MARIADB_CONNECTION_SCHEMA, &schema);
    return schema ? schema : "";
}

// The alias's nodes, the database the session is in now first of all.
TMariaDbTarget TMariaDbConnection::Here() const {
    TMariaDbTarget here = target_;
    here.Database = Schema();
    return here;
}

// Each attempt tries the nodes in turn, so a Galera alias lands on one that is up; the session
// starts again in the database it was in, as the mariadb client's does.
bool TMariaDbConnection::Reconnect(const TCancelSignal& cancel) {
    const TMariaDbTarget again = Here();
    const TConnectDeadline deadline(target_.TimeoutSeconds);
    RetryConnect(
        cancel, deadline,
        [&](int number) {
            Book().ReconnectAttempt(number);
            Attach(ConnectMariaDb(again, login_, cancel, deadline));
        },
        RefusesTheMariaDbLogin);
    return true;
}

// With the login the connection holds, on the node it is on, in the database it is in.
std::unique_ptr<TDriverConnection> TMariaDbConnection::OpenSession(const TCancelSignal& cancel) {
    TMariaDbTarget here = Here();
    here.Nodes = {node_};
    TMysqlHandle mysql =
        ConnectMariaDb(here, login_, cancel, TConnectDeadline(target_.TimeoutSeconds));
    return std::make_unique<TMariaDbConnection>(std::move(mysql), std::move(here), login_);
}

void TMariaDbConnection::Commit() {
    if (Transaction() != TTransactionState::Idle)
        RunStatement({"COMMIT", 1, false});
}

void TMariaDbConnection::Rollback() {
    if (Transaction() != TTransactionState::Idle)
        RunStatement({"ROLLBACK", 1, false});
}
