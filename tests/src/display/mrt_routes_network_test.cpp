// Journeys on the shipped network, their expected routes and figures worked out from the
// rail data (haversine distances between neighbouring stations, 45 km/h on the MRT lines,
// 25 km/h on the LRT lines, half a minute a stop) and the fare tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/MRTRoutes.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace rail_test {
namespace {

struct Journey {
  const char* name;
  const char* start;
  const char* end;
  const char* shown;
  const char* fastest;  // null: the route shown
  double distance;
  double higherFareDistance;
  int fare;
  const char* time;
  const char* transfer;
};

const Journey kJourneys[] = {
    // An interchange to a station of one line: the NS line's two stops.
    {"DhobyGhautToOrchard", "NS24/NE6/CC1", "NS22", "NS24,NS23,NS22", nullptr, 1.6677, 0, 79,
     "3 mins", "-"},
    // The fastest ride changes at City Hall; with 3 minutes for the change the Circle line's
    // direct ride wins (12.675 < 11.767 + 3). All of it on the higher-fare line:
    // 120 + 135 - 120.
    {"PayaLebarToDhobyGhaut", "EW8/CC9", "NS24/NE6/CC1", "CC9,CC8,CC7,CC6,CC5,CC4,CC3,CC2,CC1",
     "EW8,EW9,EW10,EW11,EW12,EW13,NS25,NS24", 6.5063, 6.5063, 135, "12 mins", "-"},
    // Part of it on the North East line: 133 for 8.75 km, plus 94 - 79 for its 2.51 km.
    {"BuonaVistaToDhobyGhaut", "EW21/CC22", "NS24/NE6/CC1",
     "EW21,EW20,EW19,EW18,EW17,EW16,NE3,NE4,NE5,NE6", nullptr, 8.7521, 2.5140, 148, "18 mins",
     "1 change"},
    // Round the light rail's west side to Choa Chu Kang and on one stop of the NS line.
    {"BukitPanjangToYewTee", "BP6", "NS5", "BP6,BP5,BP4,BP3,BP2,BP1,NS4,NS5", nullptr, 4.0160, 0,
     90, "14 mins", "1 change"},
    // Into the Sengkang east loop from its hub.
    {"SengkangToBakau", "NE16/STC", "SE3", "STC,SE1,SE2,SE3", nullptr, 1.7356, 0, 79, "5 mins",
     "-"},
    // Across the end of the Bukit Panjang loop through its second Bukit Panjang node.
    {"SenjaToPetir", "BP13", "BP7", "BP13,BP,BP7", nullptr, 0.9355, 0, 79, "3 mins", "-"},
};

class ShippedJourneys : public testing::TestWithParam<Journey> {
protected:
  static Graph& graph() {
    static Graph shipped = shippedGraph();
    return shipped;
  }
};

TEST_P(ShippedJourneys, TakeTheExpectedRouteAndFigures) {
  const Journey& j = GetParam();
  Graph& g = graph();
  const MRTRoutes::Plan plan = MRTRoutes::plan(g, j.start, j.end);
  EXPECT_EQ(MRTRoutes::join(plan.shown), j.shown);
  EXPECT_EQ(MRTRoutes::join(plan.fastest), j.fastest ? j.fastest : j.shown);
  const MRTRoutes::Measures m = MRTRoutes::measure(g, plan.shown);
  EXPECT_NEAR(m.distance, j.distance, 0.0001);
  EXPECT_NEAR(m.higherFareDistance, j.higherFareDistance, 0.0001);
  EXPECT_EQ(m.fare, j.fare);
  EXPECT_EQ(MRTRoutes::timeText(m.ridingTime, m.changes), j.time);
  EXPECT_EQ(MRTRoutes::transferText(m.changes), j.transfer);
}

INSTANTIATE_TEST_SUITE_P(Network, ShippedJourneys, testing::ValuesIn(kJourneys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rail_test
