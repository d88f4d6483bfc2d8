#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// A file written whole or not at all: the bytes go to a temporary file beside the target, which
// takes the target's name only at Commit, once every byte is on disk. Until then the target keeps
// its old content, and a failure or a destructor before Commit removes the temporary file, so no
// half-written file is ever left. Every failure raises EInOutError naming the target.
class TReplaceFile {
public:
    explicit TReplaceFile(const std::filesystem::path& target);
    ~TReplaceFile();
    TReplaceFile(const TReplaceFile&) = delete;
    TReplaceFile& operator=(const TReplaceFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    [[noreturn]] void Fail(int errorCode);
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};
