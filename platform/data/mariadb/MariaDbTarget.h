#pragma once
#include "Driver.h"

#include <mysql.h>

#include <string>
#include <utility>
#include <vector>

// One server of an alias, as "host:port" names it.
struct TMariaDbNode {
    std::string Host;
    unsigned int Port = 3306;
    std::string Name() const { return Host + ":" + std::to_string(Port); }
};

// Where a MariaDB alias leads and how its connects go, read from its keys:
//   SERVER      host:port, or a Galera cluster's nodes as host:port,host:port (3306 by default)
//   DATABASE    the database the session starts in (none where left out)
//   SSL MODE    DISABLED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY (the library's default: none)
//   SSL CA, SSL CAPATH, SSL CERT, SSL KEY, SSL CIPHER, SSL CRL, SSL CRLPATH, TLS VERSION
//               handed to the client library as they are
//   READ ONLY   YES: each session's transactions are read only (SET SESSION TRANSACTION READ ONLY)
// and CONNECT TIMEOUT, which bounds a connect with all its nodes.
struct TMariaDbTarget {
    std::string Alias;
    std::vector<TMariaDbNode> Nodes;
    std::string Database;
    bool RequireTls = false;
    bool VerifyServer = false;
    std::vector<std::pair<mysql_option, std::string>> TlsFiles;
    int TimeoutSeconds = 15;
    bool ReadOnly = false;
};

// Raises, naming the alias and the key, for a value the driver cannot take.
TMariaDbTarget MariaDbTarget(const TAliasDef& alias);
// Sets the connect's TLS and timeout options on a handle that has not connected.
void SetTargetOptions(MYSQL* mysql, const TMariaDbTarget& target);
