#include "PgCluster.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// The newest server installed the Debian way; the PATH's tools otherwise.
fs::path ServerBin() {
    std::vector<fs::path> bins;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
        if (fs::exists(entry.path() / "bin" / "initdb"))
            bins.push_back(entry.path() / "bin");
    std::sort(bins.begin(), bins.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) <
               std::atoi(b.parent_path().filename().c_str());
    });
    return bins.empty() ? fs::path() : bins.back();
}

std::string Tool(const std::string& name) {
    static const fs::path bin = ServerBin();
    return bin.empty() ? name : (bin / name).string();
}

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    const bool ok = fd >= 0 && ::bind(fd, any, size) == 0 && ::getsockname(fd, any, &size) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("no free port on loopback");
    return ntohs(address.sin_port);
}

// The system user that owns the cluster when the tests run as root; made when missing.
const passwd& PostgresUser() {
    if (!::getpwnam("postgres") &&
        std::system("useradd --system --user-group --no-create-home postgres") != 0)
        throw std::runtime_error("cannot create the postgres system user");
    const passwd* user = ::getpwnam("postgres");
    if (!user)
        throw std::runtime_error("no postgres system user");
    return *user;
}

std::string Quoted(const std::string& text, char quote) {
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        if (c == quote)
            quoted += c;
    }
    return quoted + quote;
}
} // namespace

TPgCluster::TPgCluster() {
    std::string pattern = (fs::temp_directory_path() / "vedrun-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    dir_ = pattern;
    try {
        if (RunningAsRoot()) {
            const passwd& user = PostgresUser();
            if (::chown(dir_.c_str(), user.pw_uid, user.pw_gid) != 0)
                throw std::runtime_error("cannot give " + dir_.string() + " to postgres");
            superUser_ = "postgres";
        } else {
            const passwd* user = ::getpwuid(::geteuid());
            if (!user)
                throw std::runtime_error("the current user has no name");
            superUser_ = user->pw_name;
        }
        port_ = FreeLoopbackPort();
        Run({Tool("initdb"), "-D", (dir_ / "data").string(), "-U", superUser_, "-E", "UTF8",
             "--locale=C.UTF-8", "--auth-local=peer", "--auth-host=scram-sha-256", "--no-sync"});
        Start();
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        throw;
    }
}

TPgCluster::~TPgCluster() {
    try {
        if (running_)
            Stop("fast");
    } catch (const std::exception& error) {
        std::cerr << "The test cluster in " << dir_ << " did not stop: " << error.what() << '\n';
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string TPgCluster::ConnectString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database;
}

void TPgCluster::Sql(const std::string& sql) const {
    Run({Tool("psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_.string(), "-p",
         std::to_string(port_), "-U", superUser_, "-d", "postgres"},
        "SET client_encoding = 'UTF8';\n" + sql + "\n");
}

void TPgCluster::CreateLoginRole(const std::string& name, const std::string& password) const {
    Sql("CREATE ROLE " + Quoted(name, '"') + " LOGIN PASSWORD " + Quoted(password, '\'') + ";");
}

void TPgCluster::Start() {
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
                                " -k " + dir_.string() + " -c fsync=off";
    Run({Tool("pg_ctl"), "-D", (dir_ / "data").string(), "-l", (dir_ / "server.log").string(), "-w",
         "-o", options, "start"});
    running_ = true;
}

void TPgCluster::Stop(const std::string& mode) {
    Run({Tool("pg_ctl"), "-D", (dir_ / "data").string(), "-w", "stop", "-m", mode});
    running_ = false;
}

namespace {
// Starts the command in dir with the given standard input and output; its pid, or -1.
pid_t Spawn(std::vector<std::string> command, const fs::path& dir, int input, int output) {
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        if (::chdir(dir.c_str()) == 0)
            ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

bool Succeeded(pid_t child) {
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadHead(const fs::path& path) {
    std::ifstream in(path);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}
} // namespace

// Runs a server tool in the cluster's directory, as postgres when we are root, with the input
// on its standard input and its output in tools.log; raises with that output when it fails.
void TPgCluster::Run(const std::vector<std::string>& command, const std::string& input) const {
    std::vector<std::string> full = command;
    if (RunningAsRoot())
        full.insert(full.begin(), {"runuser", "-u", "postgres", "--"});
    const fs::path logPath = dir_ / "tools.log";
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A socket pair rather than a pipe: sending with MSG_NOSIGNAL cannot kill us with SIGPIPE
    // when the tool exits before it has read its input.
    int ends[2] = {-1, -1};
    const bool ready = log >= 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
    const pid_t child = ready ? Spawn(full, dir_, ends[0], log) : -1;
    for (std::size_t sent = 0; child > 0 && sent < input.size();) {
        const ssize_t n = ::send(ends[1], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    for (int fd : {log, ends[0], ends[1]})
        if (fd >= 0)
            ::close(fd);
    if (child < 0 || !Succeeded(child))
        throw std::runtime_error(command.front() + " failed: " + ReadHead(logPath));
}

std::string RandomPassword() {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string password;
    for (int i = 0; i < 20; ++i)
        password += letters[pick(device)];
    return password;
}
