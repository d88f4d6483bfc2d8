#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// A text file opened for appending (created 0600 when missing). Lines are gathered and reach the
// file at Flush in one piece, then go to disk (fsync). Flush holds an exclusive advisory lock
// (flock) on the file while it writes, so cooperating writers never interleave their batches; a
// batch that fails part-way is cut off again under that lock, leaving the file byte for byte as
// it was, and no other writer's batch can have followed it. Every failure raises EInOutError
// naming the file. The destructor closes a file that is still open, so an error path never leaks
// the descriptor.
class TAppendFile {
public:
    explicit TAppendFile(const std::filesystem::path& path);
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    // Gathers the line and a CR LF.
    void WriteLine(std::string_view line);
    void Flush();
    void Close();

private:
    // Writes and syncs the pending lines; false with errno set when that failed.
    bool WritePending();
    // The pending lines appended whole, or the file cut back to its length before: 0, or the
    // errno of the failure.
    int AppendPending();
    [[noreturn]] void Raise(int errorCode) const;

    std::filesystem::path path_;
    int fd_ = -1;
    std::string pending_;
};
