/*
 * Checks how a fare table in CSV text becomes a priced revision and which fare a distance then
 * gets. Most tests go through one small table that parses cleanly; the rest build their own text
 * to reach a gap, a malformed row or a wrong header. Two kinds of failure are kept apart: text
 * that cannot be read fails in the parse with an error, while a readable but incomplete table
 * parses and then gives no fare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "net/FareRevision.h"

namespace {

constexpr const char* kHeader = "mode,band_from_km,band_to_km,card_cents,cash_cents\n";

// A whole three-band table, a partial one (only its open band) and a flat fare.
const std::string kSmall = std::string(kHeader) +
                           "mrt_lrt,0,3.2,100,150\n"
                           "mrt_lrt,3.3,4.2,110,\n"
                           "mrt_lrt,4.2,,120,170\n"
                           "express_bus,40.2,,357,410\n"
                           "feeder_bus,,,128,210\n";

FareRevision small() {
  auto revision = FareRevision::parse(kSmall, "2026-12-26");
  EXPECT_TRUE(revision) << revision.error();
  return *revision;
}

TEST(FareRevision, DistancesRoundToATenthHalfUpBeforeTheBandIsTaken) {
  struct Case {
    double km;
    std::optional<int> card;
  };
  const FareRevision revision = small();
  // Bands meet in whole tenths, so 3.2 followed by 3.3 leaves no gap. 3.249 rounds to 3.2 and pays
  // 100, while 3.25 rounds to 3.3 and pays 110. An edge shared by two bands belongs to the lower
  // one: 4.24 rounds to 4.2 and pays 110, 4.25 rounds to 4.3 and pays 120. A negative distance is
  // priced as the first band.
  const Case cases[] = {
      {0, 100},
      {3.2, 100},
      {3.249, 100},
      {3.25, 110},
      {8.7 - 1.4 - 3.3, 110},
      {4.2, 110},
      {4.24, 110},
      {4.25, 120},
      {100, 120},
      {-2, 100},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.km);
    EXPECT_EQ(revision.fare("mrt_lrt", c.km, false), c.card);
  }
  EXPECT_EQ(FareRevision::roundedTenths(0.15), 2) << "a binary fraction a hair below the half";
  EXPECT_EQ(FareRevision::roundedTenths(7.3), 73);
}

TEST(FareRevision, ABandWithoutACashFareGivesNone) {
  const FareRevision revision = small();
  EXPECT_EQ(revision.fare("mrt_lrt", 1, true), 150);
  // 4 km falls in the 3.3 to 4.2 band, whose cash cell is empty; the 150 of the band below must
  // not stand in.
  EXPECT_EQ(revision.fare("mrt_lrt", 4, true), std::nullopt);
}

TEST(FareRevision, APartialTablePricesNoDistanceAtAll) {
  const FareRevision revision = small();
  // Even the band it publishes: the table is not the whole of the mode's fares.
  EXPECT_EQ(revision.fare("express_bus", 50, false), std::nullopt);
  EXPECT_EQ(revision.fare("express_bus", 1, false), std::nullopt);
  EXPECT_EQ(revision.fare("trunk_bus", 1, false), std::nullopt) << "a mode it lacks";
}

TEST(FareRevision, AFlatFareIsItsOneRow) {
  const FareRevision revision = small();
  EXPECT_EQ(revision.lowestFare("feeder_bus", false), 128);
  EXPECT_EQ(revision.lowestFare("feeder_bus", true), 210);
  EXPECT_EQ(revision.lowestFare("mrt_lrt", false), 100);
  EXPECT_EQ(revision.lowestFare("express_bus", false), std::nullopt);
}

TEST(FareRevision, AGapInTheBandsMakesTheTableUnusable) {
  // Nothing covers 3.3 to 4.2 km, so even 1 km, inside a published band, gets no fare.
  auto revision = FareRevision::parse(std::string(kHeader) +
                                          "mrt_lrt,0,3.2,100,\n"
                                          "mrt_lrt,4.3,5.2,120,\n"
                                          "mrt_lrt,5.2,,130,\n",
                                      "2026-12-26");
  ASSERT_TRUE(revision) << revision.error();
  EXPECT_EQ(revision->fare("mrt_lrt", 1, false), std::nullopt);
}

TEST(FareRevision, MalformedTablesAreRefusedWithTheLine) {
  const char* rows[] = {
      "mrt_lrt,0,3.2,1x0,\n",  "mrt_lrt,0,3.2,100\n",    "mrt_lrt,a,3.2,100,\n",
      "mrt_lrt,0,3.25,100,\n", "mrt_lrt,4.2,3.2,100,\n", ",0,3.2,100,\n",
      "mrt_lrt,0,3.2,-5,\n",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    auto revision = FareRevision::parse(std::string(kHeader) + row, "2026-12-26");
    ASSERT_FALSE(revision);
    EXPECT_NE(revision.error().find("line 2"), std::string::npos) << revision.error();
  }
  EXPECT_FALSE(FareRevision::parse("mode,from,to\nmrt_lrt,0,3.2,1,2\n", "2026-12-26"));
  EXPECT_FALSE(FareRevision::parse("", "2026-12-26"));
}

TEST(FareRevision, TheLabelNamesTheFirstDayInForce) {
  EXPECT_EQ(small().label(), "26 Dec 2026");
  auto revision = FareRevision::parse(kSmall, "2027-01-01");
  ASSERT_TRUE(revision);
  EXPECT_EQ(revision->label(), "1 Jan 2027");
}

}  // namespace
