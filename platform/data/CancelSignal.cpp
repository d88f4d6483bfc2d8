#include "CancelSignal.h"

#include "InOutError.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

TCancelSignal::TCancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0)
        RaiseInOutError(errno);
}

TCancelSignal::~TCancelSignal() {
    close(fd_);
}

void TCancelSignal::Raise() {
    const eventfd_t one = 1;
    // Only a full counter fails, and a full counter is raised already.
    [[maybe_unused]] const int written = eventfd_write(fd_, one);
}
