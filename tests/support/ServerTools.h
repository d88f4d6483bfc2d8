#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// What the throwaway servers of the tests share: ports, the system users they run as, and
// running their tools.

bool RunningAsRoot();
int FreeLoopbackPort();
// A fresh temporary directory named after the pattern's prefix ("vedrun-pg-XXXXXX").
std::filesystem::path MakeTempDirectory(const std::string& pattern);
// Gives the directory to the system user, made (without a home) when missing; root only.
void GiveToSystemUser(const std::filesystem::path& dir, const std::string& user);

// Runs the command in dir with the input on its standard input and its output in dir/tools.log;
// raises with that output when it fails.
void RunTool(const std::vector<std::string>& command, const std::filesystem::path& dir,
             const std::string& input = {});
// The same, giving what the command wrote.
std::string ToolOutput(const std::vector<std::string>& command, const std::filesystem::path& dir,
                       const std::string& input = {});
// Starts the command in dir, its output in the log; its pid.
pid_t StartTool(const std::vector<std::string>& command, const std::filesystem::path& dir,
                const std::filesystem::path& log);
// The command as the system user when we are root (through setpriv, which keeps no process of
// its own, so a signal sent to the pid StartTool gives reaches the server itself).
std::vector<std::string> AsSystemUser(const std::string& user, std::vector<std::string> command);
// Waits until a server StartTool started takes connections on its loopback port; raises with the
// tail of its log when it exits first or takes more than a minute.
void AwaitListening(pid_t server, int port, const std::filesystem::path& log);
// Ends a process StartTool started, with the signal, and waits for it.
void EndTool(pid_t child, int signal);
bool ToolRunning(pid_t child);
// The first 4 KiB of a log, for a message.
std::string ReadHead(const std::filesystem::path& path);
// Its last 4 KiB, where a server says why it stopped.
std::string ReadTail(const std::filesystem::path& path);
