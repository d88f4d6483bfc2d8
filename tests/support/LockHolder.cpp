/*
 * Takes a file's lock in a separate process and gives it up on request. The constructor spawns the
 * locking command with a pipe as its standard input, then polls /proc/locks until the kernel lists
 * that process as the owner. The write end of the pipe keeps the command alive: once Release
 * closes it, the command reads the end of its input and exits, and the lock goes with it.
 */
#include "LockHolder.h"

#include "TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TLockHolder::TLockHolder(const std::filesystem::path& file) : file_(file) {
    int pipe[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see it end.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for flock";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
    const std::string path = file.string();
    const std::string lifetime = std::to_string(Bound(std::chrono::seconds(60)).count());
    // Bounded, so that a program which waits for the lock on its window's thread, frozen, still
    // ends its test.
    char* const argv[] = {const_cast<char*>("flock"),   const_cast<char*>(path.c_str()),
                          const_cast<char*>("timeout"), const_cast<char*>(lifetime.c_str()),
                          const_cast<char*>("cat"),     nullptr};
    const int failed = ::posix_spawnp(&pid_, "flock", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[0]);
    input_ = pipe[1];
    if (failed != 0) {
        // With no process to wait for, -1 makes Held answer false and Release skip waitpid.
        pid_ = -1;
        ADD_FAILURE() << "flock did not start";
        return;
    }
    // Another process: nothing here can tell when it has the lock but a look.
    const auto deadline = std::chrono::steady_clock::now() + Bound(std::chrono::seconds(10));
    while (!Held() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Held()) << "flock never took the lock of " << path;
}

TLockHolder::~TLockHolder() {
    Release();
}

bool TLockHolder::Held() const {
    struct stat info {};
    if (pid_ < 0 || ::stat(file_.c_str(), &info) != 0)
        return false;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"; a request that waits reads "1: -> ...".
    const std::string owner = " " + std::to_string(pid_) + " ";
    // The colon and the space enclose the number, so inode 789 does not match a line with
    // 08:01:56789.
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("FLOCK") != std::string::npos && line.find("->") == std::string::npos &&
            line.find(owner) != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

void TLockHolder::Release() {
    if (input_ >= 0)
        ::close(input_);
    // Both members are reset, so a second call, such as the destructor's after a test's own, does
    // nothing.
    input_ = -1;
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}
