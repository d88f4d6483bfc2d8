#include "MariaDbConnect.h"

#include "ConnectFailures.h"
#include "ConnectWait.h"
#include "MariaDbErrors.h"

#include <optional>
#include <poll.h>
#include <string.h>

namespace {
short PollEvents(int status) {
    return static_cast<short>((status & MYSQL_WAIT_READ ? POLLIN : 0) |
                              (status & MYSQL_WAIT_WRITE ? POLLOUT : 0) |
                              (status & MYSQL_WAIT_EXCEPT ? POLLPRI : 0));
}

// Waits for what the library waits for (its socket, or its own timeout), and gives the connect
// up once the cancel is raised or the deadline has come; the events that came, for _cont.
int AwaitStep(MYSQL* mysql, int status, const TCancelSignal& cancel,
              const TConnectDeadline& deadline) {
    long long wait = deadline.Left().count();
    bool libraryTimeout = false;
    if (status & MYSQL_WAIT_TIMEOUT) {
        const long long library = mysql_get_timeout_value_ms(mysql);
        libraryTimeout = wait < 0 || library < wait;
        wait = libraryTimeout ? library : wait;
    }
    const short came = AwaitConnectSocket(static_cast<int>(mysql_get_socket(mysql)),
                                          PollEvents(status), cancel, static_cast<int>(wait));
    if (came == 0) {
        if (!libraryTimeout)
            throw ConnectTimedOut(deadline.Seconds());
        return MYSQL_WAIT_TIMEOUT;
    }
    // An error or a hang-up is the library's to read, whatever it waited for.
    if (came & (POLLERR | POLLHUP | POLLNVAL))
        return status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
    return (came & POLLIN ? MYSQL_WAIT_READ : 0) | (came & POLLOUT ? MYSQL_WAIT_WRITE : 0) |
           (came & POLLPRI ? MYSQL_WAIT_EXCEPT : 0);
}

// An empty user or password leaves it to the library: the system user's name, MYSQL_PWD.
const char* Given(const std::string& value) {
    return value.empty() ? nullptr : value.c_str();
}

// Whether a Galera node has quorum and takes statements; any other server does.
bool TakesStatements(MYSQL* mysql) {
    if (mysql_query(mysql, "SHOW STATUS LIKE 'wsrep_ready'") != 0)
        throw MariaDbError(mysql);
    const TMysqlResult result(mysql_store_result(mysql));
    if (!result)
        throw MariaDbError(mysql);
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    return !row || !row[1] || std::string_view(row[1]) == "ON";
}
} // namespace

TMariaDbLogin::~TMariaDbLogin() {
    explicit_bzero(Password.data(), Password.size());
}

TMysqlHandle ConnectMariaDbNode(const TMariaDbTarget& target, const TMariaDbNode& node,
                                const TMariaDbLogin& login, const TCancelSignal& cancel,
                                const TConnectDeadline& deadline, unsigned int ioSeconds) {
    TMysqlHandle mysql(mysql_init(nullptr));
    if (!mysql)
        throw EDatabaseError("Not enough memory to connect to alias '" + target.Alias + "'");
    SetTargetOptions(mysql.get(), target);
    if (ioSeconds > 0) {
        mysql_optionsv(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &ioSeconds);
        mysql_optionsv(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &ioSeconds);
    }
    mysql_optionsv(mysql.get(), MYSQL_OPT_NONBLOCK, nullptr);
    MYSQL* connected = nullptr;
    // Several results come back from a CALL; several statements in one text never go.
    int status = mysql_real_connect_start(
        &connected, mysql.get(), node.Host.c_str(), Given(login.User), Given(login.Password),
        target.Database.empty() ? nullptr : target.Database.c_str(), node.Port, nullptr,
        CLIENT_MULTI_RESULTS);
    while (status != 0)
        status = mysql_real_connect_cont(&connected, mysql.get(),
                                         AwaitStep(mysql.get(), status, cancel, deadline));
    if (!connected)
        throw MariaDbError(mysql.get());
    // The library may settle for a session without TLS where it is only asked to encrypt.
    if (target.RequireTls && !mysql_get_ssl_cipher(mysql.get()))
        throw EDatabaseError("SSL MODE of alias '" + target.Alias + "' requires TLS, but " +
                                 node.Name() + " took the connection without it",
                             "08004");
    return mysql;
}

TMysqlHandle ConnectMariaDb(const TMariaDbTarget& target, const TMariaDbLogin& login,
                            const TCancelSignal& cancel, const TConnectDeadline& deadline) {
    if (target.Nodes.size() == 1)
        return ConnectMariaDbNode(target, target.Nodes.front(), login, cancel, deadline);
    std::string failures;
    for (const TMariaDbNode& node : target.Nodes) {
        std::optional<EDatabaseError> failure;
        try {
            TMysqlHandle mysql = ConnectMariaDbNode(target, node, login, cancel, deadline);
            if (TakesStatements(mysql.get()))
                return mysql;
            failure = EDatabaseError("the node is not in its cluster's primary component "
                                     "(wsrep_ready is OFF)");
        } catch (const EDatabaseError& error) {
            // Given up (cancelled, out of time: no engine code), or a login that every node
            // refuses alike: no other node is tried.
            if (error.EngineCode().empty() || RefusesTheMariaDbLogin(error))
                throw;
            failure = error;
        }
        failures += (failures.empty() ? "" : "\n") + node.Name() + ": " + failure->Message();
    }
    throw EDatabaseError(
        "No server of alias '" + target.Alias + "' took the connection:\n" + failures, "08001");
}
