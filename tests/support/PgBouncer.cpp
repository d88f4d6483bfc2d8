/*
 * Writes pgbouncer's user list, a psql password file and the configuration into the server's
 * directory, then starts pgbouncer on them. The files have to be complete before the start. Query
 * later runs psql through the pooler with that password file, so it works only for the logins
 * given to the constructor.
 */
#include "PgBouncer.h"

#include "PgCluster.h"
#include "ServerTools.h"

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Doubles the quotes inside, as the user list expects: a"b becomes "a""b".
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}
} // namespace

TPgBouncer::TPgBouncer(const TPgCluster& cluster, TPooling pooling,
                       const std::vector<TLogin>& logins, const std::string& admins,
                       const std::string& ignored) {
    const fs::path& dir = server_.Dir();
    const int port = server_.Port();
    std::ofstream users(dir / "userlist.txt");
    for (const TLogin& login : logins)
        users << Quoted(login.Name) << ' ' << Quoted(login.Password) << '\n';
    // Closing writes out what is buffered, so pgbouncer finds the whole list.
    users.close();
    // psql's password file, for Query; it refuses one that others may read.
    std::ofstream passwords(dir / "pgpass");
    for (const TLogin& login : logins)
        passwords << "127.0.0.1:" << port << ":*:" << login.Name << ':' << login.Password << '\n';
    passwords.close();
    fs::permissions(dir / "pgpass", fs::perms::owner_read | fs::perms::owner_write);
    // The user list holds plain passwords, which lets pgbouncer answer the cluster's SCRAM
    // exchange itself; MD5 hashes would not do.
    std::ofstream(dir / "pgbouncer.ini")
        << "[databases]\n* = host=127.0.0.1 port=" << cluster.Port() << "\n"
        << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << port
        << "\nunix_socket_dir = " << dir.string()
        << "\nauth_type = md5\nauth_file = " << (dir / "userlist.txt").string()
        << "\nadmin_users = " << admins
        << "\npool_mode = " << (pooling == TPooling::Transaction ? "transaction" : "session")
        << "\ndefault_pool_size = 1\nignore_startup_parameters = " << ignored << "\n";
    server_.Start(AsSystemUser("postgres", {"pgbouncer", "pgbouncer.ini"}), "pgbouncer.log");
}

TPgBouncer::~TPgBouncer() = default;

std::string TPgBouncer::ConnectString(const std::string& database) const {
    return server_.ConnectString(database);
}

std::string TPgBouncer::Query(const TLogin& login, const std::string& database,
                              const std::string& sql, const std::string& keywords) const {
    // With -w psql never prompts, so a login missing from the password file fails instead of
    // hanging the test.
    return ToolOutput({"env", "PGPASSFILE=" + (server_.Dir() / "pgpass").string(), "psql", "-X",
                       "-w", "-A", "-P", "footer=off", "-v", "ON_ERROR_STOP=1", "-d",
                       ConnectString(database) + " user=" + login.Name + " " + keywords},
                      server_.Dir(), sql + "\n");
}
