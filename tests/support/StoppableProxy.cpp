#include "StoppableProxy.h"

#include "ServerTools.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}
} // namespace

// setsid runs socat in place as the leader of a new process group, which its forks join.
TStoppableProxy::TStoppableProxy(int targetPort)
    : dir_(MakeTempDirectory("vedrun-proxy-XXXXXX")), port_(FreeLoopbackPort()),
      pid_(StartTool({"setsid", "socat",
                      "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,fork,reuseaddr",
                      "TCP:127.0.0.1:" + std::to_string(targetPort)},
                     dir_, dir_ / "socat.log")) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(port_)) {
        if (!ToolRunning(pid_) || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("socat did not start: " + ReadHead(dir_ / "socat.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TStoppableProxy::~TStoppableProxy() {
    kill(-pid_, SIGCONT);
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void TStoppableProxy::Stop() {
    kill(-pid_, SIGSTOP);
}
