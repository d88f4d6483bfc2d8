#include "StoppableProxy.h"

#include <csignal>
#include <string>

// setsid runs socat in place as the leader of a new process group, which its forks join.
TStoppableProxy::TStoppableProxy(int targetPort) {
    server_.Start(
        {"setsid", "socat",
         "TCP-LISTEN:" + std::to_string(server_.Port()) + ",bind=127.0.0.1,fork,reuseaddr",
         "TCP:127.0.0.1:" + std::to_string(targetPort)},
        "socat.log");
}

// The forks carry the connections; the server's end then waits for the leader.
TStoppableProxy::~TStoppableProxy() {
    kill(-server_.Pid(), SIGCONT);
    kill(-server_.Pid(), SIGKILL);
}

void TStoppableProxy::Stop() {
    kill(-server_.Pid(), SIGSTOP);
}
