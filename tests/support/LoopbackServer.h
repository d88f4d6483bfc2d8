#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// What a server program that a test starts has: a temporary folder of its own, a free loopback
// port, and its process, ended with the signal that shuts that program down at once. Ended, and
// its folder removed, when it goes, also when the server's maker fails half way. Run as root,
// the folder belongs to the system user `owner` (when one is named).
class TLoopbackServer {
public:
    TLoopbackServer(const std::string& pattern, int endSignal, const std::string& owner = {});
    ~TLoopbackServer();
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Starts the command in the folder, its output in the log there, and waits until it takes
    // connections on the port.
    void Start(const std::vector<std::string>& command, const std::string& log);
    // A libpq connection string for a database behind it.
    std::string ConnectString(const std::string& database) const;

private:
    std::filesystem::path dir_;
    int port_;
    int endSignal_;
    pid_t pid_ = -1;
};
