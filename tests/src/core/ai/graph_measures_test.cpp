/*
 * Checks how Graph measures a given path and how it stores nodes and links. The measures run over
 * one small network, with a table of paths and expected sums for distance, higher fare distance
 * and time. The structure test adds nodes and edges directly, to see which ones are refused.
 */
#include "core/ai/Graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/core/ai/graph_builder.h"

namespace {

using graph_test::change;
using graph_test::link;
using Path = std::vector<std::string>;

// The change links carry zero distance and zero time, so they add nothing to a sum by themselves;
// a cost for changing comes only from the adj argument of getPathTime.
Graph measured() {
  Graph graph;
  link(graph, "DT15", "DT16", 1.5, 2);
  link(graph, "DT16", "DT17", 0.5, 1);
  change(graph, "DT15", "CC4");
  link(graph, "CC4", "CC5", 1.0, 2);
  change(graph, "CC4", "CE");
  link(graph, "CE", "CE1", 2.0, 3);
  link(graph, "EW13", "EW14", 1.25, 2);
  change(graph, "EW14", "NS25");
  return graph;
}

TEST(GraphMeasures, HigherFareDistanceCountsLinksWithinTheHigherFareLines) {
  Graph graph = measured();
  struct Case {
    Path path;
    double distance;
    double higherFare;
  };
  const Case cases[] = {
      {{"DT15", "DT16", "DT17"}, 2.0, 2.0},
      {{"EW13", "EW14"}, 1.25, 0},
      {{"CC5", "CC4", "CE", "CE1"}, 3.0, 3.0},  // CC4-CE counts nothing, CE-CE1 counts
      {{"DT16", "DT15", "CC4", "CC5"}, 2.5, 2.5},
      {{"DT17", "EW13"}, 0, 0},  // no link: nothing added
      {{"DT17"}, 0, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(graph.getPathDistance(c.path), c.distance) << ::testing::PrintToString(c.path);
    // Takes no path: it reports on the latest getPathDistance call, so the two must stay in this
    // order. The rows that expect 0 after a non-zero row show that each call starts its sum anew.
    EXPECT_DOUBLE_EQ(graph.getNELDistance(), c.higherFare) << ::testing::PrintToString(c.path);
  }
}

TEST(GraphMeasures, TimeCountsChangesOnlyBetweenTheEnds) {
  Graph graph = measured();
  struct Case {
    Path path;
    double adj;
    double time;
  };
  // In the third row the rides take 2 + 2 = 4 and the change DT15 to CC4 lies between them, so adj
  // 3 gives 7. With the change as first or last hop only the ride of 2 remains.
  const Case cases[] = {
      {{"EW13", "EW14", "NS25"}, 3, 2},        // last hop a change: free
      {{"NS25", "EW14", "EW13"}, 3, 2},        // first hop a change: free
      {{"DT16", "DT15", "CC4", "CC5"}, 3, 7},  // a change in between costs adj
      {{"DT16", "DT15", "CC4", "CC5"}, 0, 4},  // or nothing without adj
      {{"DT17", "DT16", "DT15"}, 3, 3},       {{"DT15", "CC4"}, 3, 0}, {{"DT15"}, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(graph.getPathTime(c.path, c.adj), c.time)
        << ::testing::PrintToString(c.path) << " adj " << c.adj;
  }
}

// A repeated node keeps its first index, and a repeated edge keeps its first values. Edges naming
// index 2 or -1 are dropped because only 0 and 1 exist.
TEST(GraphStructure, IgnoresDuplicateAndInvalidLinks) {
  Graph graph;
  graph.addNode("NS1");
  graph.addNode("NS2");
  graph.addNode("NS1");
  EXPECT_EQ(graph.numNodes(), 2);
  graph.addEdge(Edge{0, 1, 1.0, 2.0});
  graph.addEdge(Edge{0, 1, 5.0, 9.0});  // a second link of the same ordered pair
  graph.addEdge(Edge{0, 2, 1.0, 1.0});
  graph.addEdge(Edge{-1, 0, 1.0, 1.0});
  ASSERT_EQ(graph.getEdges(0).size(), 1u);
  EXPECT_DOUBLE_EQ(graph.getEdge(0, 1)->distance, 1.0);
  // Edges are directed: adding 0 to 1 does not create 1 to 0. Lookups with an index out of range
  // give an empty result too.
  EXPECT_FALSE(graph.getEdge(1, 0));
  EXPECT_FALSE(graph.getEdge(0, 5));
  EXPECT_FALSE(Graph().getEdge(0, 0));
  EXPECT_EQ(graph.getNode(1), "NS2");
  EXPECT_EQ(graph.indexOf("NS2"), 1);
  EXPECT_EQ(graph.indexOf("NS3"), -1);
  EXPECT_TRUE(graph.validIndex(1));
  EXPECT_FALSE(graph.validIndex(2));
  EXPECT_TRUE(graph.getEdges(9).empty());
}

}  // namespace
