/*
 * Duplicates a socket's descriptor, so that shutting down and closing go through the copy.
 */
#include "SocketHold.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

TSocketHold::TSocketHold(int socket) : fd_(socket < 0 ? -1 : fcntl(socket, F_DUPFD_CLOEXEC, 0)) {}

TSocketHold::~TSocketHold() {
    if (fd_ >= 0)
        close(fd_);
}

TSocketHold::TSocketHold(TSocketHold&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// The swap hands the old descriptor to other, whose destructor closes it.
TSocketHold& TSocketHold::operator=(TSocketHold&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}

void TSocketHold::ShutDown() const {
    // Shutting down acts on the socket behind both descriptors; closing this one would not.
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
}
