#pragma once

// A one-shot signal that another thread raises to abandon a wait on a file descriptor (a
// connect in progress): the waiting call polls Fd() beside its own. Owned by the call's starter.
class TCancelSignal {
public:
    TCancelSignal();
    ~TCancelSignal();
    TCancelSignal(const TCancelSignal&) = delete;
    TCancelSignal& operator=(const TCancelSignal&) = delete;

    // From any thread.
    void Raise();
    // Readable once raised.
    int Fd() const { return fd_; }

private:
    int fd_;
};
