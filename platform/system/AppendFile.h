#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// A text file opened for appending (created 0600 when missing). Lines are gathered and reach the
// file in one write on an O_APPEND descriptor at Flush, then go to disk (fsync): two writers never
// interleave their batches, and a flushed batch survives a crash. Every failure raises EInOutError.
// The destructor closes a file that is still open, so an error path never leaks the descriptor.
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
    int fd_ = -1;
    std::string pending_;
};
