// The shipped network graph: its shape (every station code a node, links both ways) and the
// paths the journey planner finds on it between real stations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/ai/MRTLines.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace {

using Path = std::vector<std::string>;

// Each test here reads one graph shared by the whole binary. The set and link checks establish
// that the nodes and edges are sound, and the journey and riding-time checks then build on the
// same data. RealJourney inherits this fixture, so its parameterised cases search the same object
// instead of decoding the resource again.
class RealNetwork : public ::testing::Test {
protected:
  // Static, so the resource is decoded once, during static initialisation, and not for each test.
  // It isn't const, and the searches in RealJourney run on this one object.
  static inline Graph graph_ = rail_test::shippedGraph();
};

TEST_F(RealNetwork, HoldsEveryStationCodeAndTheBranchNodes) {
  // The three branch nodes are seeded by hand and the other codes come from the station table. A
  // row holding "NS1/EW24" would add two codes, since one station can carry several.
  std::set<std::string> expected{"BP", "CG", "CE"};
  for (const nlohmann::json& row : rail_test::stationRows()) {
    for (const std::string& code : mrt_lines::split(row["STN_CODE"].get<std::string>(), '/')) {
      expected.insert(code);
    }
  }
  std::set<std::string> nodes(graph_.nodes.begin(), graph_.nodes.end());
  EXPECT_EQ(nodes, expected);
  // The set has already collapsed repeats, so the comparison above can't notice them. Equal sizes
  // show that each name in the node list is unique.
  EXPECT_EQ(nodes.size(), graph_.nodes.size()) << "a code given twice";
  EXPECT_TRUE(nodes.count("NS28") && nodes.count("CC29") && nodes.count("DT19"));
  EXPECT_FALSE(nodes.count("DT1") || nodes.count("EW30") || nodes.count("NS12"))
      << "stations opened after 2015-06-27";
}

TEST_F(RealNetwork, EveryLinkRunsBothWaysWithTheSameFigures) {
  int links = 0;
  for (int from = 0; from < graph_.numNodes(); ++from) {
    // Fresh for each source node: a second link to the same target makes insert return false,
    // which catches parallel edges.
    std::set<int> targets;
    for (const Edge& edge : graph_.getEdges(from)) {
      ++links;
      EXPECT_TRUE(targets.insert(edge.to).second) << graph_.getNode(from) << " twice";
      std::optional<Edge> back = graph_.getEdge(edge.to, edge.from);
      // Has to be an assertion that stops the test, because the next lines dereference the
      // optional.
      ASSERT_TRUE(back) << graph_.getNode(edge.to) << " to " << graph_.getNode(from);
      EXPECT_EQ(back->distance, edge.distance);
      EXPECT_EQ(back->time, edge.time);
      // Changes between platforms have distance 0 and are left out of these bounds, which are
      // meant for rides between stations.
      if (edge.distance > 0) {
        EXPECT_LT(edge.distance, 6) << graph_.getNode(from) << "-" << graph_.getNode(edge.to);
        EXPECT_GT(edge.time, 0.5);
      }
    }
  }
  // Both directions are counted, so this asks for more than 150 linked pairs. It also keeps the
  // test from passing on an empty graph, where the loops check nothing.
  EXPECT_GT(links, 300);
}

TEST_F(RealNetwork, InterchangesAndBranchNodesAreJoinedByChanges) {
  const std::pair<const char*, const char*> changes[] = {
      {"NS24", "NE6"}, {"NE6", "CC1"}, {"NS24", "CC1"}, {"EW4", "CG"},
      {"CC4", "CE"},   {"BP6", "BP"},  {"NE16", "STC"}, {"NE17", "PTC"}};
  for (auto [a, b] : changes) {
    std::optional<Edge> link = graph_.getEdge(graph_.indexOf(a), graph_.indexOf(b));
    ASSERT_TRUE(link) << a << "-" << b;
    // A change adds no kilometres, so passing through one leaves the path's distance as it was.
    // Its time isn't checked here.
    EXPECT_EQ(link->distance, 0) << a << "-" << b;
  }
}

// One search and its expected result. Most pairs of stations appear twice, once for each mode,
// even where both modes give the same path.
struct Journey {
  const char* from;
  const char* to;
  // Passed to getPath as it is. Where the two modes disagree in the table, mode 1 has the shorter
  // distance: EW24 to NS24 is 14.92 by way of NE3 in mode 1 and 16.33 by way of NS25 in mode 2.
  int mode;
  Path path;
  double distance;
  // The part of the distance that getNELDistance should report. For EW24 to NS24 in mode 1 it is
  // 2.51 of 14.92, the stretch from NE3 to NE6; a path wholly on EW or BP codes has 0.
  double higherFare;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to describe a
// failing case. The mode is included because many rows differ in nothing else.
void PrintTo(const Journey& j, std::ostream* out) {
  *out << j.from << " to " << j.to << " mode " << j.mode;
}

class RealJourney : public RealNetwork, public ::testing::WithParamInterface<Journey> {};

TEST_P(RealJourney, FindsThePathWithItsDistances) {
  const Journey& j = GetParam();
  Path path = graph_.getPath(j.from, j.to, j.mode);
  EXPECT_EQ(path, j.path);
  // Measures the path just found, not the expected one, so a wrong path can fail here as well.
  EXPECT_NEAR(graph_.getPathDistance(path), j.distance, 0.05);
  // Takes no path, yet its result differs from row to row: it reports what the calls above left in
  // graph_. Keep it after them and let no other search come between.
  EXPECT_NEAR(graph_.getNELDistance(), j.higherFare, 0.05);
}

// Each search code as the planner passes it; a change at either end is dropped, one to or
// from a branch node ("BP", "CG", "CE") is kept. Distances in km from the network lists.
const Journey kJourneys[] = {
    {"NS1",
     "NS24",
     1,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "NE3", "NE4", "NE5",
      "NE6"},
     14.92,
     2.51},
    {"NS1",
     "NS24",
     2,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "EW15", "EW14",
      "EW13", "NS25", "NS24"},
     16.33,
     0.00},
    {"EW24",
     "NS24",
     1,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "NE3", "NE4", "NE5",
      "NE6"},
     14.92,
     2.51},
    {"EW24",
     "NS24",
     2,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "EW15", "EW14",
      "EW13", "NS25", "NS24"},
     16.33,
     0.00},
    {"EW24",
     "CC1",
     1,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "NE3", "NE4", "NE5",
      "NE6"},
     14.92,
     2.51},
    {"EW24",
     "CC1",
     2,
     {"EW24", "EW23", "EW22", "EW21", "EW20", "EW19", "EW18", "EW17", "EW16", "NE3", "NE4", "NE5",
      "NE6"},
     14.92,
     2.51},
    {"EW1",
     "EW29",
     1,
     {"EW1",  "EW2",  "EW3",  "EW4",  "EW5",  "EW6",  "EW7",  "EW8",  "EW9",  "EW10",
      "EW11", "EW12", "EW13", "EW14", "EW15", "EW16", "EW17", "EW18", "EW19", "EW20",
      "EW21", "EW22", "EW23", "EW24", "EW25", "EW26", "EW27", "EW28", "EW29"},
     40.57,
     0.00},
    {"EW1",
     "EW29",
     2,
     {"EW1",  "EW2",  "EW3",  "EW4",  "EW5",  "EW6",  "EW7",  "EW8",  "EW9",  "EW10",
      "EW11", "EW12", "EW13", "EW14", "EW15", "EW16", "EW17", "EW18", "EW19", "EW20",
      "EW21", "EW22", "EW23", "EW24", "EW25", "EW26", "EW27", "EW28", "EW29"},
     40.57,
     0.00},
    {"NE17",
     "NE1",
     1,
     {"NE17", "NE16", "NE15", "NE14", "NE13", "NE12", "NE11", "NE10", "NE9", "NE8", "NE7", "NE6",
      "NE5", "NE4", "NE3", "NE1"},
     18.72,
     18.72},
    {"NE17",
     "NE1",
     2,
     {"NE17", "NE16", "NE15", "NE14", "NE13", "NE12", "NE11", "NE10", "NE9", "NE8", "NE7", "NE6",
      "NE5", "NE4", "NE3", "NE1"},
     18.72,
     18.72},
    {"PTC",
     "CC29",
     1,
     {"NE17", "NE16", "NE15", "NE14", "NE13", "NE12", "NE11", "NE10", "NE9", "NE8", "NE7", "NE6",
      "NE5", "NE4", "NE3", "NE1"},
     18.72,
     18.72},
    {"PTC",
     "CC29",
     2,
     {"NE17", "NE16", "NE15", "NE14", "NE13", "NE12", "NE11", "NE10", "NE9", "NE8", "NE7", "NE6",
      "NE5", "NE4", "NE3", "NE1"},
     18.72,
     18.72},
    {"BP6", "BP1", 1, {"BP6", "BP5", "BP4", "BP3", "BP2", "BP1"}, 2.62, 0.00},
    {"BP6", "BP1", 2, {"BP6", "BP5", "BP4", "BP3", "BP2", "BP1"}, 2.62, 0.00},
    {"BP1", "BP6", 1, {"BP1", "BP2", "BP3", "BP4", "BP5", "BP6"}, 2.62, 0.00},
    {"BP1", "BP6", 2, {"BP1", "BP2", "BP3", "BP4", "BP5", "BP6"}, 2.62, 0.00},
    {"BP13", "BP1", 1, {"BP13", "BP", "BP6", "BP5", "BP4", "BP3", "BP2", "BP1"}, 3.16, 0.00},
    {"BP13", "BP1", 2, {"BP13", "BP", "BP6", "BP5", "BP4", "BP3", "BP2", "BP1"}, 3.16, 0.00},
    {"STC", "SE3", 1, {"STC", "SE1", "SE2", "SE3"}, 1.74, 0.00},
    {"STC", "SE3", 2, {"STC", "SE1", "SE2", "SE3"}, 1.74, 0.00},
    {"SE5", "SW1", 1, {"SE5", "STC", "SW1"}, 1.39, 0.00},
    {"SE5", "SW1", 2, {"SE5", "STC", "SW1"}, 1.39, 0.00},
    {"SW4", "SE1", 1, {"SW4", "SW3", "SW2", "SW1", "STC", "SE1"}, 3.24, 0.00},
    {"SW4", "SE1", 2, {"SW4", "SW3", "SW2", "SW1", "STC", "SE1"}, 3.24, 0.00},
    {"PE4", "PW5", 1, {"PE4", "PE3", "PE2", "PE1", "PTC", "PW7", "PW6", "PW5"}, 3.50, 0.00},
    {"PE4", "PW5", 2, {"PE4", "PE3", "PE2", "PE1", "PTC", "PW7", "PW6", "PW5"}, 3.50, 0.00},
    {"CG2",
     "DT15",
     1,
     {"CG2", "CG1", "CG", "EW4", "EW5", "EW6", "EW7", "EW8", "CC9", "CC8", "CC7", "CC6", "CC5",
      "CC4"},
     16.56,
     4.77},
    {"CG2",
     "DT15",
     2,
     {"CG2", "CG1", "CG", "EW4", "EW5", "EW6", "EW7", "EW8", "EW9", "EW10", "EW11", "EW12", "DT14",
      "DT15"},
     17.32,
     0.83},
    {"CE1", "CC5", 1, {"DT16", "DT15", "CC4", "CC5"}, 1.98, 1.98},
    {"CE1", "CC5", 2, {"CE1", "CE", "CC4", "CC5"}, 2.10, 2.10},
};

// Each row becomes a test of its own, named by its position in kJourneys, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Shipped, RealJourney, ::testing::ValuesIn(kJourneys));

}  // namespace

namespace {

// End-to-end riding times against the times the operators quote for whole lines (rounded;
// see docs/data.md for the figures and their sources).
TEST_F(RealNetwork, EndToEndTimesAreNearTheQuotedOnes) {
  struct Line {
    std::size_t line;  // of the map's lines
    double quotedMinutes;
  };
  const Line lines[] = {{0, 64}, {1, 66}, {2, 33}, {3, 60}};
  for (const Line& line : lines) {
    Path ride;
    for (const std::string& code : mrt_lines::split(mrt_lines::LINES[line.line])) {
      // indexOf gives -1 for a code the graph lacks. Such a code is skipped, so its neighbours on
      // the line become consecutive stops of the ride.
      if (graph_.indexOf(code) != -1) ride.push_back(code);
    }
    const double minutes = graph_.getPathTime(ride);
    std::printf("ride %s-%s: %.1f min (quoted %.0f)\n", ride.front().c_str(), ride.back().c_str(),
                minutes, line.quotedMinutes);
    // The margin is a fifth of the quoted time: 64 minutes accepts 51.2 to 76.8, and 33 accepts
    // 26.4 to 39.6.
    EXPECT_NEAR(minutes, line.quotedMinutes, line.quotedMinutes * 0.2) << ride.front();
  }
}

}  // namespace

namespace {

// The lines of the release's own network, over the same figures, against the times published
// for them (docs/data.md names each source; a ride with no published time is printed only).
TEST(RealNetworkOfTheRelease, EndToEndTimesAreNearThePublishedOnes) {
  // Loaded from the current install directory, so this test keeps its own graph and doesn't use
  // the RealNetwork fixture.
  Graph graph = rail_test::shippedGraph(testing_support::currentInstallDir());
  struct Ride {
    std::size_t line;  // of the map's lines
    const char* from;
    const char* to;
    double quotedMinutes;  // 0: none published
  };
  const Ride rides[] = {
      {0, "NS1", "NS28", 64}, {1, "EW1", "EW33", 0},  {4, "DT1", "DT14", 30},
      {4, "DT1", "DT35", 75}, {5, "TE3", "TE14", 35}, {5, "TE1", "TE29", 0},
  };
  for (const Ride& r : rides) {
    Path ride;
    bool on = false;
    for (const std::string& code : mrt_lines::split(mrt_lines::LINES[r.line])) {
      // The order of these three steps makes both ends inclusive: the flag is set before the push,
      // so `from` is kept, and the loop breaks after it, so `to` is kept too.
      if (code == r.from) on = true;
      if (on && graph.indexOf(code) != -1) ride.push_back(code);
      if (code == r.to) break;
    }
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(ride.empty()) << r.from;
    // If `to` is absent from the line or the graph, the ride ends at some other code and fails
    // here, before a time for the wrong stretch is compared.
    ASSERT_EQ(ride.back(), r.to) << "the line reaches " << r.to;
    const double minutes = graph.getPathTime(ride);
    std::printf("ride %s-%s: %.1f min (published %.0f)\n", r.from, r.to, minutes, r.quotedMinutes);
    // With 0 the margin would be 0 too and the ride would have to take no time. A real figure such
    // as 75 accepts 60 to 90 minutes.
    if (r.quotedMinutes > 0) {
      EXPECT_NEAR(minutes, r.quotedMinutes, r.quotedMinutes * 0.2) << r.from << "-" << r.to;
    }
  }
}

}  // namespace
