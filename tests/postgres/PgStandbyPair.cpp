/*
 * Sets up a primary with its standby and gives tests two ways to work with them: polling the
 * standby until replicated rows show, and promoting it on a second thread. The promotion's outcome
 * passes through failure_, which the thread writes and Finished reads after joining.
 */
#include "PgStandbyPair.h"

#include "TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <thread>

TPgStandbyPair::TPrimary::TPrimary() {
    Cluster.CreateLoginRole("drovik", Password);
    Cluster.Sql("CREATE DATABASE vedrun OWNER drovik;");
}

// Members are built in declaration order, so the primary has its role and database by the time the
// standby is made from it.
TPgStandbyPair::TPgStandbyPair() : standby_(TPgCluster::TStandbyOf{primary_.Cluster}) {}

std::string TPgStandbyPair::AliasFile(const std::string& moreLines) const {
    return "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1,127.0.0.1 port=" +
           std::to_string(primary_.Cluster.Port()) + "," + std::to_string(standby_.Port()) +
           " dbname=vedrun target_session_attrs=read-write\n" + moreLines;
}

std::string TPgStandbyPair::Place(const TPgCluster& cluster) {
    return "127.0.0.1:" + std::to_string(cluster.Port()) + "/vedrun";
}

// Each look is a session of its own: one long transaction on the standby would not see the table
// appear, as its catalog cache takes no invalidations while it only reads.
void TPgStandbyPair::ExpectOnStandby(const std::string& values) const {
    const auto limit = std::chrono::steady_clock::now() + Bound(std::chrono::seconds(30));
    std::string seen;
    for (;;) {
        try {
            seen = standby_.Query(
                "vedrun", "SELECT coalesce(string_agg(x::text, ',' ORDER BY x), '') FROM t");
        } catch (const std::runtime_error& error) { // t has not replicated yet
            // Kept as the last thing seen, so a query that goes on failing shows its error in the
            // report at the limit.
            seen = error.what();
        }
        if (seen == values + "\n")
            return;
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "the standby holds " << seen << ", not " << values;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// failure_ is declared before thread_ and so exists when the thread starts. An exception leaving
// the thread would end the program, hence the catch. The standby must outlive the thread.
TPromotionMeanwhile::TPromotionMeanwhile(TPgCluster& standby)
    : thread_([this, &standby] {
          try {
              standby.Promote();
          } catch (const std::exception& error) {
              failure_ = error.what();
          }
      }) {}

TPromotionMeanwhile::~TPromotionMeanwhile() {
    // Destroying a thread still joinable ends the program; after Finished there is nothing left to
    // join.
    if (thread_.joinable())
        thread_.join();
}

std::string TPromotionMeanwhile::Finished() {
    if (thread_.joinable())
        thread_.join();
    return failure_;
}
