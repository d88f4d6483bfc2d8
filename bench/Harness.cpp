/*
 * Runs a benchmark case in a child process and brings its figures back through a pipe. The child
 * prints them with Report; RunCase reads them to the end, waits for the exit status and parses the
 * text. Both sides depend on the same line format and on one monotonic clock.
 */
#include "Harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

double Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double TSamples::Median() const {
    if (seconds_.empty())
        throw std::logic_error("no samples to take the median of");
    // Sorts a copy, so the samples keep their order. An even count averages the middle two: 1, 2,
    // 3, 10 gives 2.5.
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

void Report(const std::string& key, double value) {
    std::printf("%s %.9g\n", key.c_str(), value);
    // Standard output is a pipe here, so without the flush the line would sit in the buffer.
    std::fflush(stdout);
}

double PeakRss() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

double TCaseRun::Figure(const std::string& key) const {
    const auto found = Figures.find(key);
    if (found == Figures.end())
        throw std::runtime_error("the case reported no figure '" + key + "'");
    return found->second;
}

namespace {
std::string LogTail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

std::map<std::string, double> ParseFigures(const std::string& output) {
    std::map<std::string, double> figures;
    std::istringstream lines(output);
    std::string key;
    double value = 0;
    // A key reported once per run keeps its last value; reading stops at the first pair that
    // doesn't parse.
    while (lines >> key >> value)
        figures[key] = value;
    return figures;
}
} // namespace

TCaseRun RunCase(const std::vector<std::string>& arguments, const std::string& errorLog) {
    std::vector<std::string> words = {"vedrun_bench", "--case"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must stay unchanged until execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    const int log = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Close-on-exec drops the original descriptors in the child, while the dup2 copies stay open
    // as its output and error streams.
    if (log < 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start a case: " + std::string(std::strerror(errno)));
    // Taken before the fork, so "_at" figures include the cost of starting the process.
    const double startedAt = Now();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start a case: " + std::string(std::strerror(errno)));
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(log);
    std::string output;
    char buffer[4096];
    // Read returns 0 only when every write end is closed, hence the parent closes its own first.
    // Draining the pipe before wait4 also keeps a child with much output from blocking.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error("cannot read what the case reports: " +
                                     std::string(std::strerror(errno)));
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("cannot wait for the case " + arguments.front());
    // A failed execv ends up here too, through exit status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the case '" + arguments.front() + "' failed:\n" +
                                 LogTail(errorLog));
    TCaseRun run;
    run.Figures = ParseFigures(output);
    for (auto& [key, value] : run.Figures)
        if (key.ends_with("_at"))
            value -= startedAt;
    run.PeakRss = static_cast<double>(usage.ru_maxrss) * 1024;
    return run;
}
