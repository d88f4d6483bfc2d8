#include "PgPool.h"

#include "PgCluster.h"
#include "ServerTools.h"

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {
std::string Backend(int number, const TPgCluster& cluster, const std::string& flag) {
    const std::string n = std::to_string(number);
    return "backend_hostname" + n + " = '127.0.0.1'\nbackend_port" + n + " = " +
           std::to_string(cluster.Port()) + "\nbackend_weight" + n + " = 1\nbackend_flag" + n +
           " = '" + flag + "'\n";
}
} // namespace

TPgPool::TPgPool(const TPgCluster& primary)
    : TPgPool(Backend(0, primary, "DISALLOW_TO_FAILOVER") +
              "sr_check_period = 0\nsr_check_user = '" + primary.SuperUser() +
              "'\nhealth_check_period = 0\n") {}

TPgPool::TPgPool(const TPgCluster& primary, const TPgCluster& standby)
    : TPgPool(Backend(0, primary, "ALLOW_TO_FAILOVER") + Backend(1, standby, "ALLOW_TO_FAILOVER") +
              "load_balance_mode = on\nsr_check_period = 1\nsr_check_user = '" +
              primary.SuperUser() + "'\nhealth_check_period = 1\nhealth_check_timeout = 2\n" +
              "health_check_max_retries = 0\nhealth_check_user = '" + primary.SuperUser() +
              "'\nfailover_command = '" + standby.PromoteCommand() + "'\n") {}

TPgPool::TPgPool(const std::string& backends)
    : dir_(MakeTempDirectory("vedrun-pgpool-XXXXXX")), port_(FreeLoopbackPort()) {
    try {
        if (RunningAsRoot())
            GiveToSystemUser(dir_, "postgres");
        // Its sockets, pid and status files in its folder; its console only on a socket there.
        std::ofstream(dir_ / "pgpool.conf")
            << "backend_clustering_mode = 'streaming_replication'\n"
            << "listen_addresses = '127.0.0.1'\nport = " << port_ << "\nsocket_dir = '"
            << dir_.string() << "'\npcp_listen_addresses = ''\npcp_socket_dir = '" << dir_.string()
            << "'\npid_file_name = '" << (dir_ / "pgpool.pid").string() << "'\nlogdir = '"
            << dir_.string() << "'\n"
            << backends << "enable_pool_hba = off\nuse_watchdog = off\n"
            << "num_init_children = 4\nmax_pool = 1\n";
        std::ofstream(dir_ / "pcp.conf").close();
        const fs::path log = dir_ / "pgpool.log";
        server_ = StartTool(
            AsSystemUser("postgres", {"pgpool", "-n", "-f", (dir_ / "pgpool.conf").string(), "-F",
                                      (dir_ / "pcp.conf").string()}),
            dir_, log);
        AwaitListening(server_, port_, log);
    } catch (...) {
        if (server_ > 0)
            EndTool(server_, SIGQUIT);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        throw;
    }
}

// SIGINT is pgpool's fast shutdown: its clients are disconnected, not waited for.
TPgPool::~TPgPool() {
    EndTool(server_, SIGINT);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string TPgPool::ConnectString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database;
}

// SIGQUIT is its immediate shutdown, which ends its children too.
void TPgPool::Crash() const {
    ::kill(server_, SIGQUIT);
}
