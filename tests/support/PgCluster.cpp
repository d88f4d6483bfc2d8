/*
 * Creates, starts and removes a PostgreSQL cluster by running the server's own command-line tools.
 * Both public constructors delegate to a private one, which prepares the directory, superuser name
 * and port, calls back to fill the data directory by initdb or by a base backup, and then starts
 * the server. SQL is run by psql over the socket in that directory, with peer authentication, so
 * the tools run as the system user whose name the superuser bears. running_ tells the destructor
 * whether there is still a server to stop.
 */
#include "PgCluster.h"

#include "DataTemplate.h"
#include "ServerTools.h"
#include "TempHome.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The newest server installed the Debian way; the PATH's tools otherwise.
fs::path ServerBin() {
    std::vector<fs::path> bins;
    std::error_code error;
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the tools are then taken from the PATH.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
        if (fs::exists(entry.path() / "bin" / "initdb"))
            bins.push_back(entry.path() / "bin");
    // Compares the version folders as numbers, taking 15 from /usr/lib/postgresql/15/bin. As text,
    // 9 would sort after 15.
    std::sort(bins.begin(), bins.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) <
               std::atoi(b.parent_path().filename().c_str());
    });
    return bins.empty() ? fs::path() : bins.back();
}

std::string Tool(const std::string& name) {
    // Looked up once per program; later calls reuse the result.
    static const fs::path bin = ServerBin();
    return bin.empty() ? name : (bin / name).string();
}

// Doubles the quote character inside the text: with a single quote, O'Brien becomes 'O''Brien'.
// The same function serves identifiers with a double quote.
std::string Quoted(const std::string& text, char quote) {
    std::string quoted(1, quote);
    for (char c : text) {
        quoted += c;
        if (c == quote)
            quoted += c;
    }
    return quoted + quote;
}
} // namespace

TPgCluster::TPgCluster()
    : TPgCluster([](TPgCluster& cluster) {
          MakeDataDirectory("postgres", cluster.dir_ / "data", [&cluster] {
              cluster.Run({Tool("initdb"), "-D", (cluster.dir_ / "data").string(), "-U",
                           cluster.superUser_, "-E", "UTF8", "--locale=C.UTF-8",
                           "--auth-local=peer", "--auth-host=scram-sha-256", "--no-sync"});
          });
      }) {}

// The primary has to be running, as the backup is read through its socket. -R writes the settings
// that make the copy start as a standby of that primary.
TPgCluster::TPgCluster(TStandbyOf standby)
    : TPgCluster([&standby](TPgCluster& cluster) {
          const TPgCluster& primary = standby.Primary;
          cluster.Run({Tool("pg_basebackup"), "-D", (cluster.dir_ / "data").string(), "-h",
                       primary.dir_.string(), "-p", std::to_string(primary.port_), "-U",
                       primary.superUser_, "-R", "-X", "stream", "-c", "fast", "--no-sync"});
      }) {}

TPgCluster::TPgCluster(const std::function<void(TPgCluster&)>& makeData)
    : dir_(MakeTempDirectory("vedrun-pg-XXXXXX")) {
    // A failure in here leaves no object for the destructor to clean up, so the directory is
    // removed before the exception goes on.
    try {
        if (RunningAsRoot()) {
            GiveToSystemUser(dir_, "postgres");
            superUser_ = "postgres";
        } else {
            // Peer authentication compares the system user's name with the role, so the superuser
            // takes the name of whoever runs the test.
            const passwd* user = ::getpwuid(::geteuid());
            if (!user)
                throw std::runtime_error("the current user has no name");
            superUser_ = user->pw_name;
        }
        port_ = FreeLoopbackPort();
        makeData(*this);
        Start();
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        throw;
    }
}

TPgCluster::~TPgCluster() {
    // An exception leaving a destructor would end the program, so a failed stop is only reported
    // and the directory is removed all the same.
    try {
        if (running_)
            Stop("fast");
    } catch (const std::exception& error) {
        std::cerr << "The test cluster in " << dir_ << " did not stop: " << error.what() << '\n';
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string TPgCluster::ConnectString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database;
}

// psql as the superuser over the socket, stopping at the first error.
std::vector<std::string> TPgCluster::Psql(const std::string& database,
                                          const std::vector<std::string>& options) const {
    std::vector<std::string> command = {
        Tool("psql"),          "-X", "-q",       "-v", "ON_ERROR_STOP=1", "-h", dir_.string(), "-p",
        std::to_string(port_), "-U", superUser_, "-d", database};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

void TPgCluster::Sql(const std::string& sql) const {
    // Setting the encoding first makes psql's input count as UTF-8 whatever the locale of the test
    // run.
    Run(Psql("postgres", {}), "SET client_encoding = 'UTF8';\n" + sql + "\n");
}

std::string TPgCluster::Query(const std::string& database, const std::string& sql) const {
    // The -q from Psql keeps the reply to SET out of the output, so only the query's result is
    // returned.
    return ToolOutput(AsServerUser(Psql(database, {"-A", "-t"})), dir_,
                      "SET client_encoding = 'UTF8';\n" + sql + "\n");
}

std::string TPgCluster::Dump(const std::string& database,
                             const std::vector<std::string>& options) const {
    // Each call overwrites the same file, and its content is read back before returning.
    const fs::path file = dir_ / "dump.sql";
    std::vector<std::string> command = {
        Tool("pg_dump"), "-h", dir_.string(), "-p", std::to_string(port_), "-U",
        superUser_,      "-d", database,      "-f", file.string()};
    command.insert(command.end(), options.begin(), options.end());
    Run(command);
    return ReadFileBytes(file);
}

void TPgCluster::CreateLoginRole(const std::string& name, const std::string& password) const {
    Sql("CREATE ROLE " + Quoted(name, '"') + " LOGIN PASSWORD " + Quoted(password, '\'') + ";");
}

// The first line that matches decides.
void TPgCluster::TrustLoopback() {
    const fs::path hba = dir_ / "data" / "pg_hba.conf";
    // Read before the next statement opens the same file and truncates it. The new rule goes on
    // top so that it is met before the password rule that initdb wrote.
    const std::string rules = ReadFileBytes(hba);
    std::ofstream(hba, std::ios::binary | std::ios::trunc) << "host all all 127.0.0.1/32 trust\n"
                                                           << rules;
    Stop("fast");
    Start();
}

void TPgCluster::Start() {
    // Port and socket directory are given at each start rather than kept in the data directory, so
    // a standby does not take over its primary's, and a restart comes back on the same port.
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
                                " -k " + dir_.string() + " -c fsync=off";
    // -w returns only once the server takes connections, so callers can connect straight away.
    Run({Tool("pg_ctl"), "-D", (dir_ / "data").string(), "-l", (dir_ / "server.log").string(), "-w",
         "-o", options, "start"});
    running_ = true;
}

void TPgCluster::Promote() {
    Run({Tool("pg_ctl"), "-D", (dir_ / "data").string(), "-w", "promote"});
}

std::string TPgCluster::PromoteCommand() const {
    return Tool("pg_ctl") + " -D " + (dir_ / "data").string() + " -w promote";
}

void TPgCluster::Stop(const std::string& mode) {
    Run({Tool("pg_ctl"), "-D", (dir_ / "data").string(), "-w", "stop", "-m", mode});
    // Reached only if the stop succeeded; after a failure the flag stays set and the destructor
    // tries once more.
    running_ = false;
}

// Runs a server tool in the cluster's directory, as postgres when we are root, with the input
// on its standard input and its output in tools.log; raises with that output when it fails.
void TPgCluster::Run(const std::vector<std::string>& command, const std::string& input) const {
    RunTool(AsServerUser(command), dir_, input);
}

// Root runs the server's tools as the server's system user, whom peer authentication knows.
std::vector<std::string> TPgCluster::AsServerUser(std::vector<std::string> command) {
    if (RunningAsRoot())
        command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    return command;
}

std::string RandomPassword() {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both bounds are included, so the upper one is the last index: 62 characters give 0 to 61.
    // Callers put the result into SQL without escaping, so the set must stay free of quotes and
    // backslashes.
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string password;
    for (int i = 0; i < 20; ++i)
        password += letters[pick(device)];
    return password;
}
