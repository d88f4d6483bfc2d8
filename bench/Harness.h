#pragma once
#include <map>
#include <string>
#include <vector>

// The measuring side of the harness. Every case runs in a child process of its own (the harness
// started again as "vedrun_bench --case NAME ARGS…"), so one case's peak memory never hides
// another's. A case reports its figures to the parent as "key value" lines on standard output.

// Seconds on the monotonic clock; the same clock in every process of the machine.
double Now();

// The times of repeated runs of one piece of work.
class TSamples {
public:
    void Add(double seconds) { seconds_.push_back(seconds); }
    double Median() const;

private:
    std::vector<double> seconds_;
};

// Child side: hands one figure to the parent.
void Report(const std::string& key, double value);
// Peak resident memory of this process so far, in bytes.
double PeakRss();

// Parent side: what one child reported, and its peak resident memory as wait4 tells it.
struct TCaseRun {
    std::map<std::string, double> Figures;
    double PeakRss = 0; // bytes

    // The figure of that key; raises when the child did not report it.
    double Figure(const std::string& key) const;
};

// Runs "vedrun_bench --case ARGUMENTS…" and waits for it. A figure whose key ends in "_at" is a
// moment (Now()) and comes back as the seconds from the child's start to it. The child's standard
// error goes to errorLog; a child that fails raises with that log's end.
TCaseRun RunCase(const std::vector<std::string>& arguments, const std::string& errorLog);
