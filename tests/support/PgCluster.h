#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A throwaway PostgreSQL cluster for one test program: a temporary data directory, a free random
// port on loopback, and the socket directory inside the temporary directory. Started when made;
// stopped with -m fast and removed when destroyed. Run as root, the server's tools run as the
// postgres system user (made if missing). The superuser is reached over the socket only.
class TPgCluster {
public:
    TPgCluster();
    // A streaming standby of the primary, made from its base backup (pg_basebackup -R): hot, so
    // it takes reads; a directory and port of its own.
    struct TStandbyOf {
        const TPgCluster& Primary;
    };
    explicit TPgCluster(TStandbyOf standby);
    ~TPgCluster();
    TPgCluster(const TPgCluster&) = delete;
    TPgCluster& operator=(const TPgCluster&) = delete;

    int Port() const { return port_; }
    // The role initdb made, who owns the cluster.
    const std::string& SuperUser() const { return superUser_; }
    // A libpq connection string for a database of this cluster over loopback TCP.
    std::string ConnectString(const std::string& database) const;

    // Runs SQL as the superuser over the socket; raises with psql's output on any error.
    void Sql(const std::string& sql) const;
    // What psql prints of a query in the database, unaligned and without headers.
    std::string Query(const std::string& database, const std::string& sql) const;
    // What pg_dump writes of the database, with the options given, as the superuser.
    std::string Dump(const std::string& database, const std::vector<std::string>& options) const;
    // A login role with that password; the password goes through standard input only.
    void CreateLoginRole(const std::string& name, const std::string& password) const;

    // Lets every login over loopback in without a password, for a pooler that cannot answer the
    // server's password exchange for its clients (pgpool-II without its own password file);
    // restarts the server, so no connection made after it is asked.
    void TrustLoopback();

    // "fast" shuts down cleanly; "immediate" is, as clients see it, a crash.
    void Stop(const std::string& mode);
    void Start();
    // Makes a standby a primary (pg_ctl promote), back once it takes writes.
    void Promote();
    // The shell command that promotes it, for a cluster manager to run as the server's user.
    std::string PromoteCommand() const;

private:
    explicit TPgCluster(const std::function<void(TPgCluster&)>& makeData);
    void Run(const std::vector<std::string>& command, const std::string& input = {}) const;
    static std::vector<std::string> AsServerUser(std::vector<std::string> command);
    std::vector<std::string> Psql(const std::string& database,
                                  const std::vector<std::string>& options) const;

    std::filesystem::path dir_;
    std::string superUser_;
    int port_ = 0;
    bool running_ = false;
};

// A random password of letters and digits.
std::string RandomPassword();
