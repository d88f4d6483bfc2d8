/*
 * Ties a server process to its folder: the constructor sets up folder and port, Start launches the
 * command, and the destructor ends the process before it removes the folder.
 */
#include "LoopbackServer.h"

#include "ServerTools.h"

TLoopbackServer::TLoopbackServer(const std::string& pattern, int endSignal,
                                 const std::string& owner)
    : dir_(MakeTempDirectory(pattern)), port_(FreeLoopbackPort()), endSignal_(endSignal) {
    if (!owner.empty() && RunningAsRoot())
        GiveToSystemUser(dir_, owner);
}

TLoopbackServer::~TLoopbackServer() {
    if (pid_ > 0)
        EndTool(pid_, endSignal_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void TLoopbackServer::Start(const std::vector<std::string>& command, const std::string& log) {
    // The pid is stored before the wait, so if the wait throws, the destructor still ends the
    // process.
    pid_ = StartTool(command, dir_, dir_ / log);
    AwaitListening(pid_, port_, dir_ / log);
}

std::string TLoopbackServer::ConnectString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database;
}
