/*
 * Writes a pgpool configuration into the server's own folder, starts pgpool on it and can end that
 * process at once. The two public constructors only build the text for their backends and checks,
 * then delegate to the private one, which adds the common settings and starts the process. Port,
 * folder and pid all come from server_, so the configuration must be written before Start.
 */
#include "PgPool.h"

#include "PgCluster.h"
#include "ServerTools.h"

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// The number becomes part of each key: 1 gives backend_hostname1, backend_port1 and so on. The
// block ends with a newline, so blocks can be joined as they are.
std::string Backend(int number, const TPgCluster& cluster, const std::string& flag) {
    const std::string n = std::to_string(number);
    return "backend_hostname" + n + " = '127.0.0.1'\nbackend_port" + n + " = " +
           std::to_string(cluster.Port()) + "\nbackend_weight" + n + " = 1\nbackend_flag" + n +
           " = '" + flag + "'\n";
}
} // namespace

// A period of 0 turns a check off, so nothing polls the lone backend.
TPgPool::TPgPool(const TPgCluster& primary)
    : TPgPool(Backend(0, primary, "DISALLOW_TO_FAILOVER") +
              "sr_check_period = 0\nsr_check_user = '" + primary.SuperUser() +
              "'\nhealth_check_period = 0\n") {}

// With no retries, one failed health check is enough to begin the failover.
TPgPool::TPgPool(const TPgCluster& primary, const TPgCluster& standby)
    : TPgPool(Backend(0, primary, "ALLOW_TO_FAILOVER") + Backend(1, standby, "ALLOW_TO_FAILOVER") +
              "load_balance_mode = on\nsr_check_period = 1\nsr_check_user = '" +
              primary.SuperUser() + "'\nhealth_check_period = 1\nhealth_check_timeout = 2\n" +
              "health_check_max_retries = 0\nhealth_check_user = '" + primary.SuperUser() +
              "'\nfailover_command = '" + standby.PromoteCommand() + "'\n") {}

TPgPool::TPgPool(const std::string& backends) {
    const fs::path& dir = server_.Dir();
    // Its sockets, pid and status files in its folder; its console only on a socket there.
    std::ofstream(dir / "pgpool.conf")
        << "backend_clustering_mode = 'streaming_replication'\n"
        << "listen_addresses = '127.0.0.1'\nport = " << server_.Port() << "\nsocket_dir = '"
        << dir.string() << "'\npcp_listen_addresses = ''\npcp_socket_dir = '" << dir.string()
        << "'\npid_file_name = '" << (dir / "pgpool.pid").string() << "'\nlogdir = '"
        << dir.string() << "'\n"
        << backends << "enable_pool_hba = off\nuse_watchdog = off\n"
        << "num_init_children = 4\nmax_pool = 1\n";
    // The stream above is a temporary, closed when its statement ends, so the configuration is
    // complete before pgpool reads it.
    std::ofstream(dir / "pcp.conf").close();
    // SIGINT, as it goes, is pgpool's fast shutdown: its clients are disconnected, not waited for.
    server_.Start(AsSystemUser("postgres", {"pgpool", "-n", "-f", (dir / "pgpool.conf").string(),
                                            "-F", (dir / "pcp.conf").string()}),
                  "pgpool.log");
}

TPgPool::~TPgPool() = default;

std::string TPgPool::ConnectString(const std::string& database) const {
    return server_.ConnectString(database);
}

// SIGQUIT is its immediate shutdown, which ends its children too.
void TPgPool::Crash() const {
    ::kill(server_.Pid(), SIGQUIT);
}
