#pragma once

// A connection's socket, held under a descriptor of its own, so that another thread may shut it
// down under a call: the call's wait on it then ends at once, and the client library finds the
// connection lost. The library closes its own descriptor when it loses the connection, and the
// number may then be another file's; this one stays the socket's until it goes.
class TSocketHold {
public:
    // On the connection's thread, with the library's descriptor; holds nothing for one below 0.
    explicit TSocketHold(int socket);
    ~TSocketHold();
    TSocketHold(TSocketHold&& other) noexcept;
    TSocketHold& operator=(TSocketHold&& other) noexcept;
    TSocketHold(const TSocketHold&) = delete;
    TSocketHold& operator=(const TSocketHold&) = delete;

    // From any thread.
    void ShutDown() const;

private:
    int fd_;
};
