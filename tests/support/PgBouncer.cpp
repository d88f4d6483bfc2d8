#include "PgBouncer.h"

#include "PgCluster.h"
#include "ServerTools.h"

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}
} // namespace

TPgBouncer::TPgBouncer(const TPgCluster& cluster, TPooling pooling,
                       const std::vector<TLogin>& logins, const std::string& admins)
    : dir_(MakeTempDirectory("vedrun-pgbouncer-XXXXXX")), port_(FreeLoopbackPort()) {
    try {
        if (RunningAsRoot())
            GiveToSystemUser(dir_, "postgres");
        std::ofstream users(dir_ / "userlist.txt");
        for (const TLogin& login : logins)
            users << Quoted(login.Name) << ' ' << Quoted(login.Password) << '\n';
        users.close();
        // psql's password file, for Query; it refuses one that others may read.
        std::ofstream passwords(dir_ / "pgpass");
        for (const TLogin& login : logins)
            passwords << "127.0.0.1:" << port_ << ":*:" << login.Name << ':' << login.Password
                      << '\n';
        passwords.close();
        fs::permissions(dir_ / "pgpass", fs::perms::owner_read | fs::perms::owner_write);
        std::ofstream(dir_ / "pgbouncer.ini")
            << "[databases]\n* = host=127.0.0.1 port=" << cluster.Port() << "\n"
            << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << port_
            << "\nunix_socket_dir = " << dir_.string()
            << "\nauth_type = md5\nauth_file = " << (dir_ / "userlist.txt").string()
            << "\nadmin_users = " << admins
            << "\npool_mode = " << (pooling == TPooling::Transaction ? "transaction" : "session")
            << "\ndefault_pool_size = 1\n";
        const fs::path log = dir_ / "pgbouncer.log";
        server_ = StartTool(AsSystemUser("postgres", {"pgbouncer", "pgbouncer.ini"}), dir_, log);
        AwaitListening(server_, port_, log);
    } catch (...) {
        if (server_ > 0)
            EndTool(server_, SIGKILL);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        throw;
    }
}

// SIGTERM shuts it down at once; SIGINT would wait for its clients.
TPgBouncer::~TPgBouncer() {
    EndTool(server_, SIGTERM);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string TPgBouncer::ConnectString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database;
}

std::string TPgBouncer::Query(const TLogin& login, const std::string& database,
                              const std::string& sql, const std::string& keywords) const {
    return ToolOutput({"env", "PGPASSFILE=" + (dir_ / "pgpass").string(), "psql", "-X", "-w", "-A",
                       "-P", "footer=off", "-v", "ON_ERROR_STOP=1", "-d",
                       ConnectString(database) + " user=" + login.Name + " " + keywords},
                      dir_, sql + "\n");
}
