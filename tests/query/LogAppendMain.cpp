// Appends one batch to the log named by its argument, its text read from standard input as it
// comes, through the program's own log writer: a real writer for a test to kill half way.
#include "LogBatch.h"

#include <cstdio>
#include <exception>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: log_append LOG < BATCH\n", stderr);
        return 2;
    }
    try {
        AppendLogBatch(
            argv[1],
            [](std::string& piece) {
                piece.resize(std::size_t{1} << 20);
                const ssize_t got = ::read(STDIN_FILENO, piece.data(), piece.size());
                piece.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
                return got > 0;
            },
            [] {}, [] { return false; });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
