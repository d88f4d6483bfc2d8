#pragma once
#include "LoopbackServer.h"

#include <csignal>

// A TCP proxy from a loopback port of its own to another (socat, in a process group of its own),
// which a test can stop with every connection it carries: a proxy that stops forwarding, as a
// hung middlebox does. The kernel still takes new connections to a stopped proxy, and they then
// never hear a word.
class TStoppableProxy {
public:
    explicit TStoppableProxy(int targetPort);
    ~TStoppableProxy();
    TStoppableProxy(const TStoppableProxy&) = delete;
    TStoppableProxy& operator=(const TStoppableProxy&) = delete;

    int Port() const { return server_.Port(); }
    void Stop();

private:
    TLoopbackServer server_{"vedrun-proxy-XXXXXX", SIGKILL};
};
