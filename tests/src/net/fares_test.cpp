/*
 * Checks the adult fare lookups of API against two tables written out here, one for buses and
 * ordinary rail, one for the higher-fare rail lines. Each table runs from the largest lower bound
 * down to a catch-all row, and a distance pays the fare of the first row whose bound it reaches.
 * The edge tests walk neighbouring rows, asking for the fare at a bound and just short of it. The
 * remaining tests cover extreme distances, service categories, default arguments and a journey
 * priced from both tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "net/API.h"

namespace {

// Marks the row of distances below the smallest bound.
constexpr double kBelowAll = -1;

// One row of the printed bus and ordinary rail fare table: the band's lower bound (km) and
// its fares in cents.
struct BusRow {
  // The bound itself belongs to the band: 12.3 km pays 150 cents by card on a trunk service, while
  // anything from 11.3 up to just short of 12.3 pays 146.
  double from;
  int trunk, trunkCash, express, expressCash;
};

// Rows must stay in descending order with kBelowAll last, because the tests take the next row as
// the band below and front() and back() as the extremes.
const std::vector<BusRow> kBusTable = {
    {40.2, 207, 250, 267, 300}, {39.3, 206, 250, 266, 300}, {38.3, 205, 250, 265, 300},
    {37.3, 204, 250, 264, 300}, {36.3, 203, 250, 263, 300}, {35.3, 202, 250, 262, 300},
    {34.3, 201, 250, 261, 300}, {33.3, 200, 250, 260, 300}, {32.3, 199, 250, 259, 300},
    {31.3, 198, 250, 258, 300}, {30.3, 197, 250, 257, 300}, {29.3, 196, 250, 256, 300},
    {28.3, 195, 250, 255, 300}, {27.3, 194, 250, 254, 300}, {26.3, 193, 250, 253, 300},
    {25.3, 192, 250, 252, 300}, {24.3, 190, 250, 250, 300}, {23.3, 188, 250, 248, 300},
    {22.3, 186, 240, 246, 280}, {21.3, 183, 240, 243, 280}, {20.3, 180, 240, 240, 280},
    {19.3, 177, 240, 237, 280}, {18.3, 174, 230, 234, 265}, {17.3, 170, 230, 230, 265},
    {16.3, 166, 230, 226, 265}, {15.3, 162, 230, 222, 265}, {14.3, 158, 220, 218, 250},
    {13.3, 154, 220, 214, 250}, {12.3, 150, 220, 210, 250}, {11.3, 146, 220, 206, 250},
    {10.3, 142, 200, 202, 235}, {9.3, 138, 200, 198, 235},  {8.3, 133, 200, 193, 235},
    {7.3, 127, 180, 187, 220},  {6.3, 120, 180, 180, 220},  {5.3, 112, 160, 172, 220},
    {4.3, 101, 160, 161, 220},  {3.3, 90, 160, 150, 220},   {kBelowAll, 79, 140, 139, 220},
};

// Rail has no express fares, so a row needs just one card and one cash fare, both in cents.
struct RailRow {
  double from;
  int card, cash;
};

const std::vector<RailRow> kHigherRailTable = {
    {40.2, 232, 270},     {39.3, 231, 270}, {38.3, 230, 270}, {37.3, 229, 270}, {36.3, 228, 270},
    {35.3, 227, 270},     {34.3, 226, 270}, {33.3, 225, 270}, {32.3, 224, 270}, {31.3, 223, 270},
    {30.3, 222, 270},     {29.3, 221, 270}, {28.3, 220, 270}, {27.3, 219, 270}, {26.3, 218, 270},
    {25.3, 217, 270},     {24.3, 215, 270}, {23.3, 213, 270}, {22.3, 211, 260}, {21.3, 208, 260},
    {20.3, 205, 260},     {19.3, 202, 260}, {18.3, 199, 250}, {17.3, 195, 250}, {16.3, 191, 250},
    {15.3, 187, 250},     {14.3, 183, 240}, {13.3, 179, 240}, {12.3, 175, 240}, {11.3, 171, 240},
    {10.3, 167, 220},     {9.3, 163, 220},  {8.3, 158, 220},  {7.3, 152, 200},  {6.3, 135, 200},
    {5.3, 127, 180},      {4.3, 116, 180},  {3.3, 105, 180},  {2.1, 94, 150},   {1.1, 89, 150},
    {kBelowAll, 84, 150},
};

// A distance just short of a band's lower bound: it belongs to the band below.
double justBelow(double bound) {
  // The nearest double towards zero leaves no gap in which a misplaced bound could hide. This
  // steps down only for positive bounds; from kBelowAll it would step up, so the loops leave that
  // row out.
  return std::nextafter(bound, 0.0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fare of every band at its lower bound and just below it, so each edge is checked from
// both sides.
TEST(BusFares, EveryBandEdgeOfTheTrunkAndExpressTables) {
  // Guards against a row lost from the table, which the loop below could not report by itself.
  ASSERT_EQ(kBusTable.size(), 39u);
  // Stops one short of the end: the last row has no row below it and is reached through
  // justBelow(3.3).
  for (std::size_t i = 0; i + 1 < kBusTable.size(); ++i) {
    const BusRow& row = kBusTable[i];
    const BusRow& below = kBusTable[i + 1];
    SCOPED_TRACE("band from " + std::to_string(row.from) + " km");
    EXPECT_EQ(API::getAdultFares(row.from, "TRUNK", false), row.trunk);
    EXPECT_EQ(API::getAdultFares(row.from, "TRUNK", true), row.trunkCash);
    EXPECT_EQ(API::getAdultFares(row.from, "EXPRESS", false), row.express);
    EXPECT_EQ(API::getAdultFares(row.from, "EXPRESS", true), row.expressCash);
    EXPECT_EQ(API::getAdultFares(justBelow(row.from), "TRUNK", false), below.trunk);
    EXPECT_EQ(API::getAdultFares(justBelow(row.from), "TRUNK", true), below.trunkCash);
    EXPECT_EQ(API::getAdultFares(justBelow(row.from), "EXPRESS", false), below.express);
    EXPECT_EQ(API::getAdultFares(justBelow(row.from), "EXPRESS", true), below.expressCash);
  }
}

TEST(BusFares, BeyondTheLargestBoundAndBelowTheSmallest) {
  const BusRow& top = kBusTable.front();
  const BusRow& bottom = kBusTable.back();
  // The top band is open-ended, so infinity pays the same as 40.2 km.
  for (double far : {40.2, 73.4, 100.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(API::getAdultFares(far), top.trunk) << far;
    EXPECT_EQ(API::getAdultFares(far, "EXPRESS", true), top.expressCash) << far;
  }
  // NaN compares false with every bound, so like zero and negative distances it is expected to end
  // in the lowest band.
  for (double near : {3.29, 0.0, -2.0, kNaN, -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(API::getAdultFares(near), bottom.trunk) << near;
    EXPECT_EQ(API::getAdultFares(near, "TRUNK", true), bottom.trunkCash) << near;
    EXPECT_EQ(API::getAdultFares(near, "EXPRESS"), bottom.express) << near;
    EXPECT_EQ(API::getAdultFares(near, "EXPRESS", true), bottom.expressCash) << near;
  }
}

TEST(BusFares, CategoriesChooseTheirTable) {
  struct Case {
    const char* cat;
    double distance;
    int card, cash;
  };
  // Flat fares equal the lowest trunk band, so only the longer distances tell the two apart: a
  // trunk ride of 30 km would cost 196 cents, not 79.
  const Case cases[] = {
      // Flat fares whatever the distance.
      {"FEEDER", 30, 79, 140},
      {"FEEDER", 1, 79, 140},
      {"TOWNLINK", 45, 79, 140},
      {"INTRA-TOWN", 12.3, 79, 140},
      // Industrial services pay the trunk fares.
      {"INDUSTRIAL", 12.3, 150, 220},
      {"INDUSTRIAL", 3.29, 79, 140},
      {"EXPRESS", 3.0, 139, 220},
      {"TRUNK", 12.5, 150, 220},
      // No fare: categories not named, in another letter case, empty.
      {"CITY_LINK", 12.3, 0, 0},
      {"trunk", 12.3, 0, 0},
      {"Express", 12.3, 0, 0},
      {"", 12.3, 0, 0},
      {"NIGHT", 5, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(API::getAdultFares(c.distance, c.cat, false), c.card) << c.cat << " " << c.distance;
    EXPECT_EQ(API::getAdultFares(c.distance, c.cat, true), c.cash) << c.cat << " " << c.distance;
  }
}

TEST(BusFares, DefaultsAreTrunkByCard) {
  EXPECT_EQ(API::getAdultFares(3.3), 90);
  EXPECT_EQ(API::getAdultFares(12.3, "EXPRESS"), 210);
}

TEST(HigherRailFares, EveryBandEdge) {
  ASSERT_EQ(kHigherRailTable.size(), 41u);
  // As with the buses, the catch-all row is checked only from above, through justBelow(1.1).
  for (std::size_t i = 0; i + 1 < kHigherRailTable.size(); ++i) {
    const RailRow& row = kHigherRailTable[i];
    const RailRow& below = kHigherRailTable[i + 1];
    SCOPED_TRACE("band from " + std::to_string(row.from) + " km");
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(row.from), row.card);
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(row.from, true), row.cash);
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(justBelow(row.from)), below.card);
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(justBelow(row.from), true), below.cash);
  }
  // 1.0 km lies under the smallest real bound, 1.1, and so shares the catch-all fare with zero,
  // negative and NaN distances.
  for (double near : {1.0, 0.0, -1.0, kNaN}) {
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(near), 84) << near;
    EXPECT_EQ(API::getHigherSBSMRTAdultFares(near, true), 150) << near;
  }
  EXPECT_EQ(API::getHigherSBSMRTAdultFares(100), 232);
}

// A rail journey of 10 km with 4 km on the higher-fare lines: the ordinary fare of the whole
// journey plus the difference of the two tables for the higher-fare part.
TEST(HigherRailFares, JourneyFareCombinesBothTables) {
  // 138 for 10 km (band from 9.3), plus 105 - 90 for 4 km (band from 3.3 in both tables), makes
  // 153 cents.
  const int fare =
      API::getAdultFares(10) + API::getHigherSBSMRTAdultFares(4) - API::getAdultFares(4);
  EXPECT_EQ(fare, 153);
}

}  // namespace
