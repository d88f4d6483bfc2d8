#pragma once
#include "PgCluster.h"

#include <string>
#include <thread>

// A primary of its own with a streaming standby, for a failover: the login role drovik and the
// database vedrun are made on the primary before the standby copies it. One test's own.
class TPgStandbyPair {
public:
    TPgStandbyPair();

    TPgCluster& Primary() { return primary_.Cluster; }
    TPgCluster& Standby() { return standby_; }
    // drovik's password.
    const std::string& Password() const { return primary_.Password; }
    // The alias PGTEST over both, as the README shows it: libpq tries the hosts in order and
    // keeps the one that takes writes; more of the alias's lines after it.
    std::string AliasFile(const std::string& moreLines = {}) const;
    // Where a connection to the cluster leads, as the layer reports it.
    static std::string Place(const TPgCluster& cluster);
    // psql on the standby fails unless t holds exactly these values, waiting for the standby to
    // replay them.
    void ExpectOnStandby(const std::string& values) const;

private:
    struct TPrimary {
        TPrimary();
        TPgCluster Cluster;
        std::string Password = RandomPassword();
    };
    TPrimary primary_;
    TPgCluster standby_;
};

// The standby promoted from a thread of its own, as a cluster manager promotes it while the
// console goes on with its command; joined when it goes.
class TPromotionMeanwhile {
public:
    explicit TPromotionMeanwhile(TPgCluster& standby);
    ~TPromotionMeanwhile();
    TPromotionMeanwhile(const TPromotionMeanwhile&) = delete;
    TPromotionMeanwhile& operator=(const TPromotionMeanwhile&) = delete;

    // Waits for pg_ctl promote to end; why it failed, empty when it did not.
    std::string Finished();

private:
    std::string failure_;
    std::thread thread_;
};
