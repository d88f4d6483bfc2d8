/*
 * Finds ports, folders and users for throwaway servers and runs their programs as child processes.
 * RunTool and StartTool both go through Spawn: the first waits for the exit and judges it, the
 * second hands back a pid, which the caller watches with AwaitListening or ToolRunning and
 * finishes with EndTool. Output goes to a log file, and the failure messages of RunTool and
 * AwaitListening quote from it.
 */
#include "ServerTools.h"

#include "TestTime.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

namespace {
// Whether a listening socket could take the port on loopback now.
bool PortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for a loopback port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The bind is only a probe: the port is let go again at once, so the answer holds for this
    // moment alone.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}
} // namespace

// Below the kernel's ephemeral range (32768 and up), so that a server stopped and started again
// on its port does not find it taken by another test's outgoing connection; at random, so that
// test programs running side by side seldom try the same one.
int FreeLoopbackPort() {
    // Seeded once per process; later calls go on in the same sequence.
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> ports(20000, 32767);
    for (int attempt = 0; attempt < 1000; ++attempt)
        if (const int port = ports(random); PortFree(port))
            return port;
    throw std::runtime_error("no free port on loopback");
}

fs::path MakeTempDirectory(const std::string& pattern) {
    // mkdtemp writes the name it chose over the trailing X's in place, so it needs a string of our
    // own to change, which then holds the real path.
    std::string path = (fs::temp_directory_path() / pattern).string();
    if (!::mkdtemp(path.data()))
        throw std::runtime_error("mkdtemp failed for " + path);
    return path;
}

void GiveToSystemUser(const fs::path& dir, const std::string& name) {
    // The name becomes part of a shell command, so it must be a plain word.
    if (!::getpwnam(name.c_str()) &&
        std::system(("useradd --system --user-group --no-create-home " + name).c_str()) != 0)
        throw std::runtime_error("cannot create the " + name + " system user");
    // Looked up again because the user may have been made just now. Only the directory itself
    // changes hands, not what is already in it.
    const passwd* user = ::getpwnam(name.c_str());
    if (!user || ::chown(dir.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw std::runtime_error("cannot give " + dir.string() + " to " + name);
}

namespace {
// Starts the command in dir with the given standard input and output; its pid, or -1.
pid_t Spawn(std::vector<std::string> command, const fs::path& dir, int input, int output) {
    // The pointers lead into this function's own copy of the words, and the array is built before
    // the fork, so the child has nothing to allocate. execvp finds the end of the array by its
    // null.
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        // dup2 leaves the three standard descriptors open across the exec, while those opened with
        // CLOEXEC close. A failed chdir or exec ends the child with 127, which the parent sees as
        // an ordinary failed exit; _exit keeps the child from flushing stream buffers copied from
        // the parent.
        if (::chdir(dir.c_str()) == 0)
            ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Gives the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS, or -1 when there is
// no such child to wait for. A wait broken off by a signal is taken up again.
int WaitFor(pid_t child) {
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == child ? status : -1;
}

// Truncates, so a log holds the output of the latest run only.
int OpenLog(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
} // namespace

void RunTool(const std::vector<std::string>& command, const fs::path& dir,
             const std::string& input) {
    const fs::path logPath = dir / "tools.log";
    const int log = OpenLog(logPath);
    // A socket pair rather than a pipe: sending with MSG_NOSIGNAL cannot kill us with SIGPIPE
    // when the tool exits before it has read its input.
    int ends[2] = {-1, -1};
    const bool ready = log >= 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
    const pid_t child = ready ? Spawn(command, dir, ends[0], log) : -1;
    // send may take less than it is offered, so each turn goes on from the bytes already taken.
    for (std::size_t sent = 0; child > 0 && sent < input.size();) {
        const ssize_t n = ::send(ends[1], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    // Closing our end is what gives the tool the end of its input. It must come before the wait,
    // or a tool that reads to the end would never exit.
    for (int fd : {log, ends[0], ends[1]})
        if (fd >= 0)
            ::close(fd);
    const int status = child < 0 ? -1 : WaitFor(child);
    // A tool ended by a signal counts as failed too, as it has no exit code.
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command.front() + " failed: " + ReadHead(logPath));
}

std::string ToolOutput(const std::vector<std::string>& command, const fs::path& dir,
                       const std::string& input) {
    // RunTool returns only after the tool has exited, so the log is complete when read; it holds
    // standard error as well as standard output.
    RunTool(command, dir, input);
    std::ifstream log(dir / "tools.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(log), {});
}

pid_t StartTool(const std::vector<std::string>& command, const fs::path& dir, const fs::path& log) {
    const int output = OpenLog(log);
    // A server that reads its standard input finds the end at once instead of taking the test's
    // own.
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = output >= 0 && input >= 0 ? Spawn(command, dir, input, output) : -1;
    for (int fd : {input, output})
        if (fd >= 0)
            ::close(fd);
    if (child < 0)
        throw std::runtime_error("cannot start " + command.front());
    return child;
}

// As root, {"pgpool", "-n"} for postgres becomes setpriv --reuid=postgres --regid=postgres
// --init-groups -- pgpool -n; otherwise the command comes back unchanged.
std::vector<std::string> AsSystemUser(const std::string& user, std::vector<std::string> command) {
    if (RunningAsRoot())
        command.insert(command.begin(),
                       {"setpriv", "--reuid=" + user, "--regid=" + user, "--init-groups", "--"});
    return command;
}

namespace {
bool TakesConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool taken =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return taken;
}
} // namespace

void AwaitListening(pid_t server, int port, const fs::path& log) {
    const auto limit = std::chrono::steady_clock::now() + Bound(std::chrono::minutes(1));
    while (!TakesConnections(port)) {
        // Checked on each turn, so a server that dies early is reported at once, not after the
        // whole bound.
        if (!ToolRunning(server) || std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("the server on port " + std::to_string(port) +
                                     " did not start: " + ReadTail(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The wait has no bound, so the signal must be one that ends the process.
void EndTool(pid_t child, int signal) {
    ::kill(child, signal);
    WaitFor(child);
}

// waitpid gives 0 only while the child has not ended. The call that finds it ended also reaps it,
// so its status cannot be fetched afterwards.
bool ToolRunning(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == 0;
}

std::string ReadHead(const fs::path& path) {
    std::ifstream in(path);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read; a missing file gives an empty string.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

std::string ReadTail(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    // A log of 10000 bytes is read from 5904, one of 100 bytes from its start.
    in.seekg(std::max<std::streamoff>(0, size - 4096));
    return std::string(std::istreambuf_iterator<char>(in), {});
}
