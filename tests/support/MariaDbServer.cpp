#include "MariaDbServer.h"

#include "ServerTools.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
// How long a new server may take to open its socket.
constexpr auto kStartLimit = std::chrono::seconds(60);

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

TMariaDbServer::TMariaDbServer() : dir_(MakeTempDirectory("vedrun-mariadb-XXXXXX")) {
    try {
        if (RunningAsRoot())
            GiveToSystemUser(dir_, "mysql");
        port_ = FreeLoopbackPort();
        RunTool({"mariadb-install-db", "--no-defaults", "--user=mysql",
                 "--datadir=" + (dir_ / "data").string(),
                 "--auth-root-authentication-method=socket", "--skip-test-db"},
                dir_);
        Start();
    } catch (...) {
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
    server_ = StartTool({"mariadbd", "--no-defaults", "--user=mysql",
                         "--datadir=" + (dir_ / "data").string(), "--socket=" + socket.string(),
                         "--port=" + std::to_string(port_), "--bind-address=127.0.0.1",
                         "--skip-name-resolve", "--pid-file=" + (dir_ / "pid").string(),
                         "--log-error=" + (dir_ / "server.log").string()},
                        dir_, dir_ / "server.out");
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!fs::exists(socket)) {
        if (!ToolRunning(server_) || std::chrono::steady_clock::now() > limit) {
            EndTool(server_, SIGKILL);
            server_ = -1;
            throw std::runtime_error("mariadbd did not start: " + ReadHead(dir_ / "server.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TMariaDbServer::Kill() {
    EndTool(server_, SIGKILL);
    server_ = -1;
    std::error_code ignored;
    fs::remove(dir_ / "sock", ignored);
}

void TMariaDbServer::Sql(const std::string& sql) const {
    RunTool({"mariadb", "--no-defaults", "--default-character-set=utf8mb4", "-uroot",
             "--socket=" + (dir_ / "sock").string()},
            dir_, sql + "\n");
}

void TMariaDbServer::CreateUser(const std::string& name, const std::string& password,
                                const std::string& database) const {
    const std::string user = Quoted(name) + "@'127.0.0.1'";
    Sql("CREATE DATABASE IF NOT EXISTS `" + database + "` CHARACTER SET utf8mb4;\nCREATE USER " +
        user + " IDENTIFIED BY " + Quoted(password) + ";\nGRANT ALL ON `" + database + "`.* TO " +
        user + ";");
}
