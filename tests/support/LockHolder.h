#pragma once
#include <filesystem>
#include <sys/types.h>

// Another program holding a file's advisory lock: `flock FILE timeout 60 cat`, started by the
// test, which holds the lock until its input ends (Release, or the holder's end), or for a minute
// at most. Made once the lock is held, within a bound; the test fails when it never is.
class TLockHolder {
public:
    explicit TLockHolder(const std::filesystem::path& file);
    ~TLockHolder();
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    // Ends the program's input, so it lets the lock go, and waits for its end.
    void Release();

private:
    // The lock is granted to the program: /proc/locks lists it, not waiting, on the file.
    bool Held() const;

    std::filesystem::path file_;
    pid_t pid_ = -1;
    int input_ = -1;
};
