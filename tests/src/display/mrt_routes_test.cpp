// The journey planner's choice among routes on small hand-made networks whose results are
// worked out on paper: fastest route against the pick with the change allowance, the fare
// check, ties, the same-line walk, changes, and the results bar's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ai/Graph.h"
#include "display/MRTRoutes.h"

namespace {

using Route = MRTRoutes::Route;

struct Link {
  const char* a;
  const char* b;
  double distance;
  double time;
};

// Every link in both directions, nodes in the order given.
Graph network(const std::vector<std::string>& nodes, const std::vector<Link>& links) {
  Graph graph;
  for (const std::string& code : nodes) graph.addNode(code);
  for (const Link& link : links) {
    const int a = graph.indexOf(link.a), b = graph.indexOf(link.b);
    graph.addEdge(Edge{a, b, link.distance, link.time});
    graph.addEdge(Edge{b, a, link.distance, link.time});
  }
  return graph;
}

// NS1-NS2-NS3-NS4 at 7 minutes a hop; a shortcut EW2-EW3 of 6 minutes with changes at both
// ends. Changes free, the shortcut is faster (20 < 21); with 3 minutes a change it is not
// (26 > 21).
Graph shortcutNetwork() {
  return network({"NS1", "NS2", "NS3", "NS4", "EW2", "EW3"}, {{"NS1", "NS2", 1, 7},
                                                              {"NS2", "NS3", 1, 7},
                                                              {"NS3", "NS4", 1, 7},
                                                              {"NS2", "EW2", 0, 0},
                                                              {"EW2", "EW3", 1, 6},
                                                              {"EW3", "NS3", 0, 0}});
}

TEST(MRTRoutesChoice, TheFastestRouteHasTwoChangesButTheOneDrawnHasNone) {
  Graph graph = shortcutNetwork();
  const MRTRoutes::Plan plan = MRTRoutes::plan(graph, "NS1", "NS4");
  const Route viaShortcut{"NS1", "NS2", "EW2", "EW3", "NS3", "NS4"};
  const Route direct{"NS1", "NS2", "NS3", "NS4"};
  EXPECT_EQ(plan.fastest, viaShortcut);
  ASSERT_TRUE(plan.chosen.has_value());
  EXPECT_EQ(*plan.chosen, direct);
  EXPECT_EQ(plan.shown, direct);
  // The same-line walk is the direct route again: listed once.
  EXPECT_EQ(plan.paths, (std::vector<std::string>{"NS1,NS2,EW2,EW3,NS3,NS4", "NS1,NS2,NS3,NS4"}));

  const MRTRoutes::Measures fast = MRTRoutes::measure(graph, viaShortcut);
  EXPECT_EQ(fast.ridingTime, 20);
  EXPECT_EQ(fast.allowanceTime, 26);
  EXPECT_EQ(fast.changes, 2);
  EXPECT_EQ(MRTRoutes::timeText(fast.ridingTime, fast.changes), "26 mins");
  EXPECT_EQ(MRTRoutes::transferText(fast.changes), "2 changes");
}

// Start "NS1/DT1", end "NS3/DT2": the same time on both lines, but 4 km on the DT line costs
// the higher fare (90 + 105 - 90 = 105 cents) and 4 km on the NS line 90.
Graph twoLineNetwork() {
  return network(
      {"NS1", "NS2", "NS3", "DT1", "DT2"},
      {{"NS1", "NS2", 2, 5}, {"NS2", "NS3", 2, 5}, {"NS1", "DT1", 0, 0}, {"DT1", "DT2", 4, 10}});
}

TEST(MRTRoutesChoice, OfTwoRoutesOfOneTimeTheCheaperIsDrawnAndTheLaterIsTheFastest) {
  Graph graph = twoLineNetwork();
  const MRTRoutes::Plan plan = MRTRoutes::plan(graph, "NS1/DT1", "NS3/DT2");
  // Four pairs, two distinct routes; every first and last change trimmed away.
  EXPECT_EQ(plan.paths, (std::vector<std::string>{"NS1,NS2,NS3", "DT1,DT2"}));
  // Equal riding times: the one found later with no more changes.
  EXPECT_EQ(plan.fastest, (Route{"DT1", "DT2"}));
  // The fare check: the same time with the change allowance and a strictly lower fare.
  ASSERT_TRUE(plan.chosen.has_value());
  EXPECT_EQ(plan.shown, (Route{"NS1", "NS2", "NS3"}));

  const MRTRoutes::Measures dt = MRTRoutes::measure(graph, {"DT1", "DT2"});
  EXPECT_EQ(dt.distance, 4);
  EXPECT_EQ(dt.higherFareDistance, 4);
  EXPECT_EQ(dt.fare, 105);
  EXPECT_EQ(MRTRoutes::measure(graph, {"NS1", "NS2", "NS3"}).fare, 90);
}

TEST(MRTRoutesChoice, WhenNothingBeatsTheFirstRouteTheFastestIsDrawn) {
  // One route only: it sets the threshold and nothing beats it.
  Graph graph = network({"EW1", "EW2"}, {{"EW1", "EW2", 1.5, 2}});
  const MRTRoutes::Plan plan = MRTRoutes::plan(graph, "EW1", "EW2");
  EXPECT_FALSE(plan.chosen.has_value());
  EXPECT_EQ(plan.shown, (Route{"EW1", "EW2"}));
  EXPECT_EQ(plan.paths, (std::vector<std::string>{"EW1,EW2"}));
}

TEST(MRTRoutesChoice, StationsThatNoRouteJoinsGiveNothingToDraw) {
  Graph graph = network({"EW1", "EW2", "NS1", "NS2"}, {{"EW1", "EW2", 1, 2}, {"NS1", "NS2", 1, 2}});
  for (const auto& [start, end] : std::vector<std::pair<std::string, std::string>>{
           {"EW1", "NS2"}, {"EW1", "XX9"}, {"QQ1/QQ2", "NS1"}}) {
    SCOPED_TRACE(start + " to " + end);
    const MRTRoutes::Plan plan = MRTRoutes::plan(graph, start, end);
    EXPECT_TRUE(plan.paths.empty());
    EXPECT_TRUE(plan.fastest.empty());
    EXPECT_TRUE(plan.shown.empty());
  }
}

TEST(MRTRoutesChoice, TheSearchOfAPairRunsFromTheLowerNodeIndex) {
  // Two routes of equal cost from NS1 to NS3: the search from the lower index settles one,
  // and the planner reads it the rider's way round either way.
  Graph graph = shortcutNetwork();
  const MRTRoutes::Plan forward = MRTRoutes::plan(graph, "NS1", "NS4");
  const MRTRoutes::Plan backward = MRTRoutes::plan(graph, "NS4", "NS1");
  Route reversed = forward.shown;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(backward.shown, reversed);
  Route fastestReversed = forward.fastest;
  std::reverse(fastestReversed.begin(), fastestReversed.end());
  EXPECT_EQ(backward.fastest, fastestReversed);
}

struct WalkCase {
  const char* a;
  const char* b;
  Route expected;
};

class SameLineWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(SameLineWalk, StepsOneNumberAtATimeOverTheLinksThereAre) {
  // NS3 does not exist: NS2 links straight to NS4. NS6 has no link to anything.
  Graph graph = network({"NS1", "NS2", "NS4", "NS5", "NS6", "EW1"},
                        {{"NS1", "NS2", 1, 2}, {"NS2", "NS4", 1, 2}, {"NS4", "NS5", 1, 2}});
  const WalkCase& c = GetParam();
  EXPECT_EQ(MRTRoutes::sameLineRoute(graph, c.a, c.b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameLineWalk,
    testing::Values(WalkCase{"NS1", "NS5", {"NS1", "NS2", "NS4", "NS5"}},
                    WalkCase{"NS5", "NS1", {"NS5", "NS4", "NS2", "NS1"}},
                    WalkCase{"NS1", "NS6", {}},   // does not arrive
                    WalkCase{"NS1", "NS1", {}},   // one code is no route
                    WalkCase{"NS1", "EW1", {}},   // other line
                    WalkCase{"NS01", "NS2", {}},  // the walk starts at "NS1", not at a
                    WalkCase{"NSx", "NS2", {}}));

TEST(MRTRoutesMeasures, AChangeAtEitherEndIsNoChange) {
  Graph graph = shortcutNetwork();
  EXPECT_EQ(MRTRoutes::getTransferCount(graph, {"NS2", "EW2", "EW3", "NS3"}), 0);
  EXPECT_EQ(MRTRoutes::getTransferCount(graph, {"NS1", "NS2", "EW2", "EW3"}), 1);
  EXPECT_EQ(MRTRoutes::getTransferCount(graph, {"NS1", "NS2", "EW2", "EW3", "NS3", "NS4"}), 2);
  EXPECT_EQ(MRTRoutes::getTransferCount(graph, {"NS1", "NS2"}), 0);
  EXPECT_EQ(MRTRoutes::getTransferCount(graph, {}), 0);
}

TEST(MRTRoutesMeasures, TheFareChargesTheHigherFarePartAtTheDifferenceOfTheTables) {
  EXPECT_EQ(MRTRoutes::fareOf(10, 4), 138 + 105 - 90);
  EXPECT_EQ(MRTRoutes::fareOf(10, 0), 138);
  EXPECT_EQ(MRTRoutes::fareOf(0, 0), 79);
  EXPECT_EQ(MRTRoutes::fareOf(3.3, 3.3), 105);
}

struct TextCase {
  double ridingTime;
  int changes;
  const char* time;
  const char* transfer;
};

TEST(MRTRoutesTexts, TimeAndChanges) {
  for (const TextCase& c :
       {TextCase{17.5, 1, "20 mins", "1 change"}, TextCase{1.9, 0, "1 min", "-"},
        TextCase{0.4, 0, "0 min", "-"}, TextCase{2.0, 0, "2 mins", "-"},
        TextCase{10.99, 3, "19 mins", "3 changes"}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(MRTRoutes::timeText(c.ridingTime, c.changes), c.time);
    EXPECT_EQ(MRTRoutes::transferText(c.changes), c.transfer);
  }
}

TEST(MRTRoutesTexts, DistanceAndFare) {
  EXPECT_EQ(MRTRoutes::distanceText(12.34), "12.3 km");
  EXPECT_EQ(MRTRoutes::distanceText(0), "0.0 km");
  EXPECT_EQ(MRTRoutes::fareText(178), "*S$1.78");
  EXPECT_EQ(MRTRoutes::fareText(90), "*S$0.90");
  EXPECT_EQ(MRTRoutes::fareText(207), "*S$2.07");
}

}  // namespace
