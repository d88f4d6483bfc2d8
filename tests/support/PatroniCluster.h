#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <sys/types.h>

// A Patroni cluster of two PostgreSQL members on loopback, with the etcd that holds its leader
// lock and an HAProxy in front that routes to whichever member leads (by Patroni's REST check
// /primary), as sites run it. Started when made, ready once one member leads and the other
// streams from it; holds the login role drovik and the database vedrun. Everything it started is
// ended, and its folder removed, when it goes. Run as root, Patroni runs as postgres.
class TPatroniCluster {
public:
    TPatroniCluster();
    ~TPatroniCluster();
    TPatroniCluster(const TPatroniCluster&) = delete;
    TPatroniCluster& operator=(const TPatroniCluster&) = delete;

    int MemberPort(int member) const { return members_[member].Port; }
    int ProxyPort() const { return proxyPort_; }
    const std::string& Password() const { return password_; }
    // The member that leads now (0 or 1), once one does and the other, unless its machine is
    // gone, has caught up with it.
    int Leader() const;
    // The leader's machine goes: its Patroni and its PostgreSQL are killed at once. The other
    // member takes the lead only once the leader's lock expires, seconds later.
    void KillLeader();
    // A planned move of the lead to the other member.
    void Switchover();
    // What psql prints of a query in the database vedrun on the member, unaligned, no headers.
    std::string Query(int member, const std::string& sql) const;

private:
    struct TMember {
        int Port = 0;
        int RestPort = 0;
        pid_t Pid = -1;
        std::string Name() const;
    };
    void WriteMember(int member) const;
    void WriteProxy() const;
    std::string Patronictl(const std::string& command) const;
    // Whether HAProxy takes the member alone for its sessions now.
    bool ProxyRoutesTo(int member) const;
    bool ProxyLeadsToAPrimary() const;
    // Whether the other member, where it runs, has replayed all that the leader has written.
    bool CaughtUp(int leader) const;
    // What psql prints of a query on the member, as the superuser; its error where it fails.
    std::string Scalar(int member, const std::string& sql,
                       const std::string& database = "postgres") const;
    void Sql(int member, const std::string& database, const std::string& sql) const;
    void StopMember(int member, int signal);
    // Ends all it started, and removes its folder.
    void End();

    std::filesystem::path dir_;
    int etcdPort_ = 0;
    int etcdPeerPort_ = 0;
    int proxyPort_ = 0;
    std::array<TMember, 2> members_;
    pid_t etcd_ = -1;
    pid_t proxy_ = -1;
    std::string password_;
};
