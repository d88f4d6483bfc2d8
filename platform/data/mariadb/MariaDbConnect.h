#pragma once
#include "ConnectDeadline.h"
#include "MariaDbHandles.h"
#include "MariaDbTarget.h"

#include <string>

class TCancelSignal;

// The login a MariaDB connection was made with, kept in memory only as long as the connection
// lives: its reconnects and the second connection of a cancel need it, and the client library
// keeps none that they can use. Wiped when it goes; copied, never moved, so that no moved-from
// string keeps its bytes.
struct TMariaDbLogin {
    std::string User;
    std::string Password;
    TMariaDbLogin() = default;
    TMariaDbLogin(std::string user, std::string password)
        : User(std::move(user)), Password(std::move(password)) {}
    TMariaDbLogin(const TMariaDbLogin&) = default;
    TMariaDbLogin& operator=(const TMariaDbLogin&) = default;
    ~TMariaDbLogin();
};

// Connects to the target's nodes in turn until one takes the session: of a Galera cluster, a
// node without quorum, which takes connections but no statements, is passed over. The connect
// is the library's non-blocking one, given up once the cancel is raised or the deadline passes.
// Raises the failure of the one node, or of each, in the library's words. On the call thread.
TMysqlHandle ConnectMariaDb(const TMariaDbTarget& target, const TMariaDbLogin& login,
                            const TCancelSignal& cancel, const TConnectDeadline& deadline);
// The same to one node; each read and write of the session then waits at most ioSeconds
// (0: for ever).
TMysqlHandle ConnectMariaDbNode(const TMariaDbTarget& target, const TMariaDbNode& node,
                                const TMariaDbLogin& login, const TCancelSignal& cancel,
                                const TConnectDeadline& deadline, unsigned int ioSeconds = 0);
