#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A throwaway MariaDB server for one test program: a data directory made with
// mariadb-install-db in a temporary directory, mariadbd without any option file on a free
// loopback port, its socket inside the temporary directory. Started when made; stopped and
// removed when destroyed. Run as root, the server runs as the mysql system user. Root is reached
// over the socket only.
class TMariaDbServer {
public:
    enum class TKind {
        Plain,
        Galera, // a Galera node with the galera-4 provider, the one member of its own cluster
    };

    explicit TMariaDbServer(TKind kind = TKind::Plain);
    // A Galera node that joins the cluster of `peer`, a Galera node, taking its data by a state
    // transfer (rsync).
    explicit TMariaDbServer(const TMariaDbServer& peer);
    ~TMariaDbServer();
    TMariaDbServer(TMariaDbServer&&) = delete;
    TMariaDbServer& operator=(const TMariaDbServer&) = delete;

    int Port() const { return port_; }
    // Runs SQL as root over the socket; raises with the client's output on any error.
    void Sql(const std::string& sql) const;
    // The same, giving the client's output: the rows, tab-separated, without column names.
    std::string Query(const std::string& sql) const;
    // What mariadb-dump writes of the database, with the options given, as root.
    std::string Dump(const std::string& database, const std::vector<std::string>& options) const;
    // A user that logs in from loopback with that password (sent through standard input only),
    // with every right on the database, which is made.
    void CreateUser(const std::string& name, const std::string& password,
                    const std::string& database) const;

    // As clients see it, a crash: the server is killed.
    void Kill();
    // A server that stops answering, and goes on again: SIGSTOP and SIGCONT.
    void Freeze() const;
    void Thaw() const;
    void Start();
    // A Galera node leaves its cluster for a peer that does not exist, and stays without quorum:
    // its live connections then refuse statements with SQLSTATE 08S01.
    void LoseQuorum() const;
    // Waits until the server's status variable (upper-case name) has the value; raises after a
    // bound.
    void AwaitStatus(const std::string& name, const std::string& value) const;

private:
    std::vector<std::string> GaleraOptions() const;
    void AwaitQuorum(std::chrono::steady_clock::time_point limit) const;

    void Make();

    std::filesystem::path dir_;
    TKind kind_;
    int port_ = 0;
    int galeraPort_ = 0;
    int istPort_ = 0;
    int sstPort_ = 0;
    int peerPort_ = 0; // the Galera port of the node it joined; 0 for a cluster of its own
    pid_t server_ = -1;
};
