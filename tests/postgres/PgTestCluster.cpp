/*
 * Starts one PostgreSQL cluster for the whole test program through a GoogleTest environment and
 * hands it, with the random password of its login role, to the tests. The cluster lives from SetUp
 * to TearDown, so Cluster() has a valid object to return only while tests run.
 */
#include "PgTestCluster.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<TPgCluster> cluster;
std::string drovikPassword;

class TPgEnvironment : public testing::Environment {
public:
    void SetUp() override {
        try {
            cluster = std::make_unique<TPgCluster>();
            drovikPassword = RandomPassword();
            cluster->CreateLoginRole("drovik", drovikPassword);
            cluster->Sql("CREATE DATABASE vedrun OWNER drovik;");
        } catch (const std::exception& error) {
            GTEST_FAIL() << "the test cluster did not start: " << error.what();
        }
    }
    void TearDown() override { cluster.reset(); }
};

// Static initialisation registers the environment before main runs the tests; GoogleTest owns the
// object from then on.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new TPgEnvironment);
} // namespace

TPgCluster& Cluster() {
    return *cluster;
}

const std::string& DrovikPassword() {
    return drovikPassword;
}

void WritePgAlias(const TTempHome& home, const std::string& moreLines,
                  const std::string& database) {
    home.Write(".config/vedrun/aliases.ini",
               "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = " + Cluster().ConnectString(database) +
                   "\n" + moreLines);
}
