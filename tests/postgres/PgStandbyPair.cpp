#include "PgStandbyPair.h"

#include <gtest/gtest.h>

#include <exception>

TPgStandbyPair::TPrimary::TPrimary() {
    Cluster.CreateLoginRole("drovik", Password);
    Cluster.Sql("CREATE DATABASE vedrun OWNER drovik;");
}

TPgStandbyPair::TPgStandbyPair() : standby_(TPgCluster::TStandbyOf{primary_.Cluster}) {}

std::string TPgStandbyPair::AliasFile(const std::string& moreLines) const {
    return "[PGTEST]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1,127.0.0.1 port=" +
           std::to_string(primary_.Cluster.Port()) + "," + std::to_string(standby_.Port()) +
           " dbname=vedrun target_session_attrs=read-write\n" + moreLines;
}

std::string TPgStandbyPair::Place(const TPgCluster& cluster) {
    return "127.0.0.1:" + std::to_string(cluster.Port()) + "/vedrun";
}

void TPgStandbyPair::ExpectOnStandby(const std::string& values) const {
    EXPECT_NO_THROW(standby_.Sql(
        "\\c vedrun\nDO $$ BEGIN FOR i IN 1..300 LOOP IF to_regclass('t') IS NOT NULL THEN "
        "IF (SELECT coalesce(string_agg(x::text, ',' ORDER BY x), '') FROM t) = '" +
        values +
        "' THEN RETURN; END IF; END IF; PERFORM pg_sleep(0.1); END LOOP; RAISE EXCEPTION "
        "'t holds other rows'; END $$;"))
        << values;
}

TPromotionMeanwhile::TPromotionMeanwhile(TPgCluster& standby)
    : thread_([this, &standby] {
          try {
              standby.Promote();
          } catch (const std::exception& error) {
              failure_ = error.what();
          }
      }) {}

TPromotionMeanwhile::~TPromotionMeanwhile() {
    if (thread_.joinable())
        thread_.join();
}

std::string TPromotionMeanwhile::Finished() {
    if (thread_.joinable())
        thread_.join();
    return failure_;
}
