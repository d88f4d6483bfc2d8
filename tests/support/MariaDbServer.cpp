/*
 * Runs a MariaDB server for tests and drives it through the command-line clients on its socket.
 * Both constructors go through Make, which picks the ports, fills the data directory and calls
 * Start; Start launches the server and waits for its socket and, for a Galera node, for readable
 * tables. The member server_ holds the running process, or -1 when there is none, and the socket
 * file stands for readiness, so Kill clears both before Start can be used again.
 */
#include "MariaDbServer.h"

#include "DataTemplate.h"
#include "ServerTools.h"
#include "TempHome.h"
#include "TestTime.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
// How long a new server may take to open its socket.
constexpr auto kStartLimit = std::chrono::seconds(60);

// Makes an SQL string literal, with a backslash before each quote and backslash: it's becomes
// 'it\'s'. Backslashes need it too, or one at the end of the text would escape the closing quote.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}
} // namespace

TMariaDbServer::TMariaDbServer(TKind kind)
    : dir_(MakeTempDirectory("vedrun-mariadb-XXXXXX")), kind_(kind) {
    Make();
}

// Despite its form as a copy constructor, this takes nothing from the peer but its Galera port:
// the new node has its own directory, ports and process. The peer must be a Galera node, since a
// plain one has port 0, which GaleraOptions reads as no peer.
TMariaDbServer::TMariaDbServer(const TMariaDbServer& peer)
    : dir_(MakeTempDirectory("vedrun-mariadb-XXXXXX")), kind_(TKind::Galera),
      peerPort_(peer.galeraPort_) {
    Make();
}

void TMariaDbServer::Make() {
    try {
        // Temporary tables of its own: the servers of tests running side by side share no /tmp.
        fs::create_directory(dir_ / "tmp");
        if (RunningAsRoot()) {
            GiveToSystemUser(dir_, "mysql");
            GiveToSystemUser(dir_ / "tmp", "mysql");
        }
        port_ = FreeLoopbackPort();
        if (kind_ == TKind::Galera) {
            galeraPort_ = FreeLoopbackPort();
            istPort_ = FreeLoopbackPort();
            sstPort_ = FreeLoopbackPort();
        }
        // The lambda runs only when no template exists yet; otherwise the directory is copied.
        // Both kinds of server share the one template, as it is made without any Galera option.
        MakeDataDirectory("mariadb", dir_ / "data", [this] {
            RunTool({"mariadb-install-db", "--no-defaults", "--user=mysql",
                     "--datadir=" + (dir_ / "data").string(),
                     "--auth-root-authentication-method=socket", "--skip-test-db"},
                    dir_);
        });
        Start();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the directory has to go here; the
        // error code keeps a failed removal from replacing the first exception.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        throw;
    }
}

TMariaDbServer::~TMariaDbServer() {
    if (server_ > 0)
        EndTool(server_, SIGTERM);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// Ready once the socket is there; a server that exits first has said why in its log.
void TMariaDbServer::Start() {
    const fs::path socket = dir_ / "sock";
    std::vector<std::string> command = {"mariadbd",
                                        "--no-defaults",
                                        "--user=mysql",
                                        "--datadir=" + (dir_ / "data").string(),
                                        "--tmpdir=" + (dir_ / "tmp").string(),
                                        "--socket=" + socket.string(),
                                        "--port=" + std::to_string(port_),
                                        "--bind-address=127.0.0.1",
                                        "--skip-name-resolve",
                                        "--pid-file=" + (dir_ / "pid").string(),
                                        "--log-error=" + (dir_ / "server.log").string()};
    if (kind_ == TKind::Galera)
        for (const std::string& option : GaleraOptions())
            command.push_back(option);
    server_ = StartTool(command, dir_, dir_ / "server.out");
    // One deadline covers both the socket and, for Galera, the join, so the second wait gets only
    // what the first left over.
    const auto limit = std::chrono::steady_clock::now() + Bound(kStartLimit);
    while (!fs::exists(socket)) {
        if (!ToolRunning(server_) || std::chrono::steady_clock::now() > limit) {
            EndTool(server_, SIGKILL);
            // A test may call Start itself, so the object can outlive this failure; -1 keeps the
            // destructor from ending the same pid again.
            server_ = -1;
            throw std::runtime_error("mariadbd did not start: " + ReadTail(dir_ / "server.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (kind_ == TKind::Galera)
        AwaitQuorum(limit);
}

// A Galera node opens its socket before it has joined its cluster, and refuses to read a table
// until then.
void TMariaDbServer::AwaitQuorum(std::chrono::steady_clock::time_point limit) const {
    for (;;) {
        try {
            Sql("SELECT 1 FROM mysql.user LIMIT 1;");
            return;
        } catch (const std::runtime_error& error) {
            // Looked at only after a failed query, so at least one attempt is made even when the
            // socket took nearly the whole time.
            if (std::chrono::steady_clock::now() > limit)
                throw std::runtime_error(std::string("the Galera node did not join: ") +
                                         error.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// An empty cluster address makes the node a new cluster of its own, which has quorum. A node
// started towards a peer that is missing instead waits for a state transfer before it takes
// any connection, so quorum is lost later, by LoseQuorum. The provider gives up a peer it cannot
// reach after pc.wait_prim_timeout, which a node joining a cluster leaves at its default, as
// the cluster's view can take longer than that to reach it.
std::vector<std::string> TMariaDbServer::GaleraOptions() const {
    const std::string peer = peerPort_ == 0 ? "" : "127.0.0.1:" + std::to_string(peerPort_);
    return {"--wsrep-on=ON",
            "--wsrep-provider=/usr/lib/galera/libgalera_smm.so",
            "--wsrep-cluster-address=gcomm://" + peer,
            "--binlog-format=ROW",
            "--wsrep-node-address=127.0.0.1:" + std::to_string(galeraPort_),
            "--wsrep-sst-method=rsync",
            "--wsrep-sst-receive-address=127.0.0.1:" + std::to_string(sstPort_),
            "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:" +
                std::to_string(galeraPort_) + ";ist.recv_addr=127.0.0.1:" +
                std::to_string(istPort_) + (peerPort_ == 0 ? ";pc.wait_prim_timeout=PT1S" : "")};
}

void TMariaDbServer::LoseQuorum() const {
    // The port was free a moment ago, so no node is expected to answer there.
    Sql("SET GLOBAL wsrep_cluster_address = 'gcomm://127.0.0.1:" +
        std::to_string(FreeLoopbackPort()) + "';");
}

void TMariaDbServer::AwaitStatus(const std::string& name, const std::string& value) const {
    const auto limit = std::chrono::steady_clock::now() + Bound(std::chrono::seconds(30));
    const std::string query =
        "SELECT variable_value FROM information_schema.global_status WHERE variable_name = '" +
        name + "';";
    std::string now;
    // The client ends a row with a newline, so the value 2 is awaited as 2 and a line end. An
    // unknown name gives no row and so an empty text, which keeps the loop waiting until the
    // limit.
    while ((now = Query(query)) != value + "\n") {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error(name + " stayed " + now + ", not " + value);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TMariaDbServer::Kill() {
    EndTool(server_, SIGKILL);
    server_ = -1;
    // A killed server leaves its socket file behind, and Start would take that for a server that
    // is ready. The data directory and the ports stay, so a later Start brings up the same server.
    std::error_code ignored;
    fs::remove(dir_ / "sock", ignored);
}

void TMariaDbServer::Freeze() const {
    ::kill(server_, SIGSTOP);
}

void TMariaDbServer::Thaw() const {
    ::kill(server_, SIGCONT);
}

void TMariaDbServer::Sql(const std::string& sql) const {
    RunTool({"mariadb", "--no-defaults", "--default-character-set=utf8mb4", "-uroot",
             "--socket=" + (dir_ / "sock").string()},
            dir_, sql + "\n");
}

std::string TMariaDbServer::Query(const std::string& sql) const {
    return ToolOutput({"mariadb", "--no-defaults", "--default-character-set=utf8mb4", "-uroot",
                       "--socket=" + (dir_ / "sock").string(), "-N", "-B"},
                      dir_, sql + "\n");
}

std::string TMariaDbServer::Dump(const std::string& database,
                                 const std::vector<std::string>& options) const {
    const fs::path file = dir_ / "dump.sql";
    std::vector<std::string> command = {"mariadb-dump",
                                        "--no-defaults",
                                        "--default-character-set=utf8mb4",
                                        "-uroot",
                                        "--socket=" + (dir_ / "sock").string(),
                                        "--result-file=" + file.string()};
    command.insert(command.end(), options.begin(), options.end());
    // The database name comes after the options, as mariadb-dump reads further plain words after
    // it as table names.
    command.push_back(database);
    RunTool(command, dir_);
    return ReadFileBytes(file);
}

void TMariaDbServer::CreateUser(const std::string& name, const std::string& password,
                                const std::string& database) const {
    // The account is bound to the address, not to localhost, which MariaDB clients reach over the
    // socket by default; with --skip-name-resolve the server matches TCP clients by address.
    const std::string user = Quoted(name) + "@'127.0.0.1'";
    Sql("CREATE DATABASE IF NOT EXISTS `" + database + "` CHARACTER SET utf8mb4;\nCREATE USER " +
        user + " IDENTIFIED BY " + Quoted(password) + ";\nGRANT ALL ON `" + database + "`.* TO " +
        user + ";");
}
