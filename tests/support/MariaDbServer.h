#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

// A throwaway MariaDB server for one test program: a data directory made with
// mariadb-install-db in a temporary directory, mariadbd without any option file on a free
// loopback port, its socket inside the temporary directory. Started when made; stopped and
// removed when destroyed. Run as root, the server runs as the mysql system user. Root is reached
// over the socket only.
class TMariaDbServer {
public:
    TMariaDbServer();
    ~TMariaDbServer();
    TMariaDbServer(const TMariaDbServer&) = delete;
    TMariaDbServer& operator=(const TMariaDbServer&) = delete;

    int Port() const { return port_; }
    // Runs SQL as root over the socket; raises with the client's output on any error.
    void Sql(const std::string& sql) const;
    // A user that logs in from loopback with that password (sent through standard input only),
    // with every right on the database, which is made.
    void CreateUser(const std::string& name, const std::string& password,
                    const std::string& database) const;

    // As clients see it, a crash: the server is killed.
    void Kill();
    void Start();

private:
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t server_ = -1;
};
