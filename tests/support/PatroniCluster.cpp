/*
 * Runs etcd, two Patroni members and HAProxy as child processes whose files share one temporary
 * directory. The constructor starts them in the order they depend on each other: etcd, the
 * members, the role and database on whichever member leads, then the proxy, which is polled until
 * it routes to the leader. Leader() is the gate for the other operations: it returns only when
 * patronictl's list and the servers' own WAL positions agree. A member's Pid of -1 marks it as
 * stopped, and Leader(), CaughtUp() and StopMember() all go by that mark. Teardown runs through
 * End(), from the destructor or from a constructor that fails.
 */
#include "PatroniCluster.h"

#include "PgCluster.h"
#include "ServerTools.h"
#include "TestTime.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
// The limit of a single wait before Bound adjusts it. Each AwaitReady call starts its own, so a
// wait that calls Leader() inside its condition can take longer in total.
constexpr auto kReadyWithin = std::chrono::seconds(90);

// As root, {"psql", "-X"} becomes {"runuser", "-u", "postgres", "--", "psql", "-X"}. The "--"
// stops runuser from reading the command's own options as its own. Otherwise the command is
// returned unchanged.
std::vector<std::string> AsPostgres(std::vector<std::string> command) {
    if (RunningAsRoot())
        command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    return command;
}

// Replaces what the file held. The unnamed stream closes at the end of the statement, so the text
// is written out before the caller starts a tool that reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Waits for the condition, looking every 200 ms; raises with what it waited for.
void AwaitReady(const std::function<bool()>& ready, const std::string& what) {
    // The steady clock keeps the limit right when the system time is changed. The condition is
    // tried before the clock is looked at, so it runs at least once, and one that holds at once
    // costs no sleep.
    const auto deadline = std::chrono::steady_clock::now() + Bound(kReadyWithin);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the Patroni cluster never came to " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// patronictl's list as JSON: one object per member, its Member first. The leader of the members
// named (the others are empty), once each other one is a replica that has caught up, as Patroni
// hands the lead only to one that has.
int LeaderIn(const std::string& list, const std::vector<std::string>& names) {
    int leader = -1;
    std::size_t replicas = 0;
    for (int member = 0; member < static_cast<int>(names.size()); ++member) {
        // A stopped member keeps its place as an empty name, so the result is still an index into
        // the members: {"", "m5433"} can give 1.
        if (names[member].empty())
            continue;
        // The closing quote is part of the search, so m543 does not match m5433.
        const std::size_t at = list.find("\"Member\": \"" + names[member] + "\"");
        // A member that should run but is not listed yet means the cluster is not complete,
        // whatever the other one says.
        if (at == std::string::npos)
            return -1;
        // Cuts the text at the next closing brace, so the state, role and lag looked for below are
        // this member's and not those of the next one.
        const std::string entry = list.substr(at, list.find('}', at) - at);
        // A healthy replica may be listed as running or as streaming, so either one counts.
        const bool running = entry.find("\"State\": \"running\"") != std::string::npos ||
                             entry.find("\"State\": \"streaming\"") != std::string::npos;
        if (running && entry.find("\"Role\": \"Leader\"") != std::string::npos)
            leader = member;
        else if (running && entry.find("\"Role\": \"Replica\"") != std::string::npos &&
                 entry.find("\"Lag in MB\": 0") != std::string::npos)
            ++replicas;
    }
    const auto alive = static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }));
    // With two members alive, one leader and one replica without lag are needed: 1 + 1 == 2. With
    // one alive, the leader alone is enough: 0 + 1 == 1. A replica that still lags is not counted,
    // so 0 + 1 != 2 gives -1 and the caller looks again.
    return replicas + 1 == alive ? leader : -1;
}
} // namespace

// Port 5433 gives m5433. The same name serves as Patroni's member name, HAProxy's server name and
// the base of the member's file names, so Port has to be set before it is used.
std::string TPatroniCluster::TMember::Name() const {
    return "m" + std::to_string(Port);
}

TPatroniCluster::TPatroniCluster()
    : dir_(MakeTempDirectory("vedrun-patroni-XXXXXX")), password_(RandomPassword()) {
    try {
        // Done before anything starts, since the members run as postgres and create their data
        // directories in here.
        if (RunningAsRoot())
            GiveToSystemUser(dir_, "postgres");
        // All ports are chosen before the first configuration is written: the members' files name
        // etcd's port, and haproxy.cfg names both ports of each member.
        etcdPort_ = FreeLoopbackPort();
        etcdPeerPort_ = FreeLoopbackPort();
        proxyPort_ = FreeLoopbackPort();
        for (TMember& member : members_) {
            member.Port = FreeLoopbackPort();
            member.RestPort = FreeLoopbackPort();
        }
        const std::string peer = "http://127.0.0.1:" + std::to_string(etcdPeerPort_);
        const std::string client = "http://127.0.0.1:" + std::to_string(etcdPort_);
        // An etcd cluster of one node. No --name is given, so the node goes by etcd's default
        // name, "default", and --initial-cluster has to use that name with the same peer address
        // as advertised.
        etcd_ = StartTool({"etcd", "--data-dir", (dir_ / "etcd").string(), "--listen-client-urls",
                           client, "--advertise-client-urls", client, "--listen-peer-urls", peer,
                           "--initial-advertise-peer-urls", peer, "--initial-cluster",
                           "default=" + peer},
                          dir_, dir_ / "etcd.log");
        // Both are started without waiting in between. They compete for the lock in etcd; the
        // winner initialises the database and the other one copies it.
        for (int member = 0; member < 2; ++member) {
            WriteMember(member);
            const std::string name = members_[member].Name();
            members_[member].Pid =
                StartTool(AsPostgres({"patroni", (dir_ / (name + ".yml")).string()}), dir_,
                          dir_ / (name + ".log"));
        }
        // Leader() blocks until the cluster is ready, so this reaches the member that takes
        // writes, and the replica receives the role and database by replication. The password can
        // stand between plain quotes because RandomPassword yields only letters and digits.
        Sql(Leader(), "postgres",
            "CREATE ROLE drovik LOGIN PASSWORD '" + password_ +
                "'; CREATE DATABASE vedrun OWNER drovik;");
        WriteProxy();
        // With -db HAProxy stays in the foreground, so the process started here is the one End()
        // has to stop.
        proxy_ = StartTool({"haproxy", "-db", "-f", (dir_ / "haproxy.cfg").string()}, dir_,
                           dir_ / "haproxy.log");
        // Leader() is asked again at each look, so a lead that moves meanwhile is followed. The
        // first check reads HAProxy's own view of its servers, the second opens real sessions
        // through it.
        AwaitReady([this] { return ProxyRoutesTo(Leader()) && ProxyLeadsToAPrimary(); },
                   "route through HAProxy to the leader alone");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so whatever was
        // started has to be ended here.
        End();
        throw;
    }
}

TPatroniCluster::~TPatroniCluster() {
    End();
}

// The proxy goes first, then the members, and etcd last, so that Patroni still reaches its lock
// while it shuts down. Process numbers that are not positive are skipped, which lets this run
// after a start that got only halfway.
void TPatroniCluster::End() {
    if (proxy_ > 0)
        EndTool(proxy_, SIGTERM);
    proxy_ = -1;
    for (int member = 0; member < 2; ++member)
        StopMember(member, SIGTERM);
    if (etcd_ > 0)
        EndTool(etcd_, SIGTERM);
    etcd_ = -1;
    // With an error code, a removal that fails does not throw, as this runs in the destructor and
    // while another exception is being handled.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// Patroni stops its PostgreSQL on SIGTERM. A killed one leaves its server to the postmaster's
// pid file: the server processes go first, so that none serves a statement meanwhile.
void TPatroniCluster::StopMember(int member, int signal) {
    TMember& m = members_[member];
    // Already stopped, for instance by KillLeader() before End() comes round.
    if (m.Pid <= 0)
        return;
    // As root, Pid belongs to runuser, which cannot pass a SIGKILL on to Patroni. The pattern
    // therefore finds Patroni by the configuration path on its command line, which holds this
    // cluster's own directory.
    std::system(
        ("pkill -" + std::to_string(signal) + " -f " + (dir_ / (m.Name() + ".yml")).string())
            .c_str());
    EndTool(m.Pid, signal);
    m.Pid = -1;
    // The first line of postmaster.pid is the server's process number. PostgreSQL removes the file
    // on a clean stop, so after a SIGTERM that worked there is nothing to read and the block is
    // skipped.
    std::ifstream pidFile(dir_ / m.Name() / "postmaster.pid");
    pid_t postmaster = 0;
    if (pidFile >> postmaster && postmaster > 0) {
        // Finding the children by parent works only while the postmaster lives; once it is dead
        // they belong to another process.
        std::system(("pkill -KILL -P " + std::to_string(postmaster)).c_str());
        kill(postmaster, SIGKILL);
    }
}

void TPatroniCluster::WriteMember(int member) const {
    const TMember& m = members_[member];
    const std::string name = m.Name();
    const std::string rest = "127.0.0.1:" + std::to_string(m.RestPort);
    const std::string listen = "127.0.0.1:" + std::to_string(m.Port);
    // Patroni writes its log here, so the folder has to exist before it starts and, as root, be
    // handed to postgres below.
    fs::create_directories(dir_ / ("log-" + name));
    // The timings keep Patroni's rule that loop_wait plus twice retry_timeout fits in ttl: 2 + 2 *
    // 3 = 8, within 10. The ttl also sets how long a killed leader's lock outlives it. Both
    // members put their sockets in the same directory, which works because PostgreSQL names a
    // socket after its port; Scalar and Sql tell the members apart by that port.
    WriteFile(
        dir_ / (name + ".yml"),
        "scope: vedrun\nname: " + name + "\nlog:\n  dir: " + (dir_ / ("log-" + name)).string() +
            "\nrestapi:\n  listen: " + rest + "\n  connect_address: " + rest +
            "\netcd3:\n  hosts: 127.0.0.1:" + std::to_string(etcdPort_) +
            "\nbootstrap:\n  dcs:\n    ttl: 10\n    loop_wait: 2\n    retry_timeout: 3\n"
            "    postgresql:\n      parameters:\n        fsync: 'off'\n"
            "  initdb:\n    - encoding: UTF8\n    - locale: C.UTF-8\n"
            "  pg_hba:\n    - local all all peer\n"
            "    - host replication replicator 127.0.0.1/32 trust\n"
            "    - host all all 127.0.0.1/32 scram-sha-256\n"
            "postgresql:\n  listen: " +
            listen + "\n  connect_address: " + listen + "\n  data_dir: " + (dir_ / name).string() +
            "\n  bin_dir: /usr/lib/postgresql/15/bin\n  pgpass: " +
            (dir_ / (name + ".pgpass")).string() +
            "\n  authentication:\n    replication:\n      username: replicator\n"
            "      password: replicator\n    superuser:\n      username: postgres\n"
            "      password: postgres\n  parameters:\n    unix_socket_directories: '" +
            dir_.string() + "'\n");
    if (RunningAsRoot())
        GiveToSystemUser(dir_ / ("log-" + name), "postgres");
}

// Only the member whose REST API says it is the primary takes connections; a member marked down
// has its sessions shut, as a failover needs.
void TPatroniCluster::WriteProxy() const {
    std::string servers;
    // Sessions go to the PostgreSQL port, while the health check asks Patroni's REST port of the
    // same member.
    for (const TMember& m : members_)
        servers += "  server " + m.Name() + " 127.0.0.1:" + std::to_string(m.Port) +
                   " check port " + std::to_string(m.RestPort) + "\n";
    // Checks run every 500 ms and two failures mark a server down, so a lost leader is dropped
    // after about a second; one success brings a server back.
    WriteFile(dir_ / "haproxy.cfg",
              "global\n  stats socket " + (dir_ / "haproxy.sock").string() +
                  "\ndefaults\n  mode tcp\n  timeout connect 4s\n  timeout client 30m\n"
                  "  timeout server 30m\n  timeout check 2s\n"
                  "listen primary\n  bind 127.0.0.1:" +
                  std::to_string(proxyPort_) +
                  "\n  option httpchk OPTIONS /primary\n  http-check expect status 200\n"
                  "  default-server inter 500ms fall 2 rise 1 on-marked-down shutdown-sessions\n" +
                  servers);
}

// HAProxy starts with every server up until its checks say otherwise.
bool TPatroniCluster::ProxyRoutesTo(int member) const {
    std::string stat;
    try {
        stat = ToolOutput({"socat", "-", "UNIX-CONNECT:" + (dir_ / "haproxy.sock").string()}, dir_,
                          "show stat\n");
    } catch (const std::exception&) {
        return false; // not listening yet
    }
    int up = 0;
    bool memberUp = false;
    for (int other = 0; other < 2; ++other) {
        // "primary" is the name of the listen section in WriteProxy, and the two have to match.
        // The comma after the name keeps m543 from matching m5433.
        const std::string line = "primary," + members_[other].Name() + ",";
        const std::size_t at = stat.find(line);
        const std::string entry =
            at == std::string::npos ? std::string() : stat.substr(at, stat.find('\n', at) - at);
        // "UP 1/2" is up still, its checks failing
        if (entry.find(",UP,") != std::string::npos || entry.find(",UP ") != std::string::npos) {
            ++up;
            memberUp = memberUp || other == member;
        }
    }
    // Just after the start both servers count as up, so up is 2 and the answer is false until the
    // checks have taken the replica out.
    return up == 1 && memberUp;
}

// Seen as a client sees it: sessions through HAProxy, one after another, land on a primary that
// knows drovik.
bool TPatroniCluster::ProxyLeadsToAPrimary() const {
    // HAProxy hands sessions out in turn by default, so if the replica were still taken, three
    // sessions over two servers would reach it at least once and it would answer "t".
    for (int session = 0; session < 3; ++session) {
        try {
            if (ToolOutput({"env", "PGPASSWORD=" + password_, "psql", "-X", "-A", "-t", "-h",
                            "127.0.0.1", "-p", std::to_string(proxyPort_), "-U", "drovik", "-d",
                            "vedrun", "-c", "select pg_is_in_recovery()"},
                           dir_) != "f\n")
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// The command passes through a shell, so it may hold several words, such as "list -f json". The
// first member's file serves even when that member is stopped, as it stays on disk and patronictl
// finds the cluster through the etcd address in it.
std::string TPatroniCluster::Patronictl(const std::string& command) const {
    return ToolOutput(
        AsPostgres(
            {"sh", "-c",
             "patronictl -c " + (dir_ / (members_[0].Name() + ".yml")).string() + " " + command}),
        dir_);
}

int TPatroniCluster::Leader() const {
    std::vector<std::string> names; // a member whose machine is gone counts no more
    for (const TMember& m : members_)
        names.push_back(m.Pid > 0 ? m.Name() : std::string());
    int leader = -1;
    AwaitReady(
        [&] {
            try {
                leader = LeaderIn(Patronictl("list -f json"), names);
            } catch (const std::exception&) {
                // Without this reset, a leader found in an earlier look would pass for the current
                // one.
                leader = -1; // patronictl fails while etcd has no leader lock to show
            }
            // The order matters: CaughtUp uses the number as an index, so -1 must not reach it.
            return leader >= 0 && CaughtUp(leader);
        },
        "a leader with a replica that has replayed all it wrote");
    return leader;
}

// Patroni's own lag compares with where the leader stood at its last loop; this looks at both
// servers now, the leader first.
bool TPatroniCluster::CaughtUp(int leader) const {
    const int replica = 1 - leader;
    // With no other member running there is nothing to wait for, so Leader() still works after
    // KillLeader().
    if (members_[replica].Pid <= 0)
        return true;
    // psql ends its output with a newline, which has to go before the position is put between
    // quotes in the next query.
    std::string written = Scalar(leader, "select pg_current_wal_lsn()");
    written.erase(written.find_last_not_of('\n') + 1);
    // Scalar returns the error text when a query fails, and that is not "t\n", so a replica that
    // is still starting counts as behind and is asked again.
    return Scalar(replica, "select pg_last_wal_replay_lsn() >= '" + written + "'") == "t\n";
}

// Leader() first waits for the replica to catch up, so what was committed before the call is on
// the member that takes over. This returns before the failover; the next Leader() waits for it and
// passes over the killed member.
void TPatroniCluster::KillLeader() {
    StopMember(Leader(), SIGKILL);
}

// Patroni refuses a switchover while its own view of the replica lags; an operator asks again.
void TPatroniCluster::Switchover() {
    const int leader = Leader();
    std::string said;
    AwaitReady(
        [&] {
            // --force skips patronictl's questions, which nobody is there to answer.
            said = Patronictl("switchover --leader " + members_[leader].Name() + " --candidate " +
                              members_[1 - leader].Name() + " --force");
            // Success is read from the printed text. The old leader may still be on its way back
            // as a replica then; the next Leader() waits for that.
            return said.find("Successfully switched over") != std::string::npos;
        },
        "switch over: " + said);
}

// As with Scalar, a failure comes back as text rather than as an exception, and a result keeps its
// final newline.
std::string TPatroniCluster::Query(int member, const std::string& sql) const {
    return Scalar(member, sql, "vedrun");
}

std::string TPatroniCluster::Scalar(int member, const std::string& sql,
                                    const std::string& database) const {
    try {
        return ToolOutput(AsPostgres({"psql", "-X", "-q", "-A", "-t", "-h", dir_.string(), "-p",
                                      std::to_string(members_[member].Port), "-U", "postgres", "-d",
                                      database, "-c", sql}),
                          dir_);
    } catch (const std::exception& error) {
        return error.what();
    }
}

// The statements go through standard input, where psql runs each one on its own; given together
// with -c they would share a transaction, in which CREATE DATABASE is refused. Without
// ON_ERROR_STOP psql would report success after a failed statement.
void TPatroniCluster::Sql(int member, const std::string& database, const std::string& sql) const {
    RunTool(AsPostgres({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_.string(), "-p",
                        std::to_string(members_[member].Port), "-U", "postgres", "-d", database}),
            dir_, sql + "\n");
}
