/*
 * Checks the routes that Graph::getPath finds: the cheapest path, the choice between equal costs,
 * the effect of the three modes, and the trimming of changes at the ends. Each test builds a small
 * network with link and change, then compares whole node lists. The order of the link calls is
 * part of a tie test, since it decides the order in which neighbours are queued.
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

TEST(GraphSearch, AnEntryPoppedToTheFrontIsSettledBeforeItsEquals) {
  // From S: a (1), b (2) and c (2) are queued in that order. Popping a moves c to the front
  // ahead of b, so c reaches T first; b's equal offer does not replace it.
  Graph graph;
  link(graph, "S1", "AA1", 1, 1);
  link(graph, "S1", "BB1", 2, 2);
  link(graph, "S1", "CC1", 2, 2);
  link(graph, "BB1", "T1", 1, 1);
  link(graph, "CC1", "T1", 1, 1);
  // Both routes cost 2 + 1 = 3, so the settling order alone picks the winner.
  EXPECT_EQ(graph.getPath("S1", "T1"), (Path{"S1", "CC1", "T1"}));
}

// Both routes cost 2. YY1 gets its link to T1 first, but what counts is that S1 queues XX1 before
// YY1.
TEST(GraphSearch, OfTwoEqualCostsTheFirstQueuedIsSettledFirst) {
  Graph graph;
  link(graph, "S1", "XX1", 1, 1);
  link(graph, "S1", "YY1", 1, 1);
  link(graph, "YY1", "T1", 1, 1);
  link(graph, "XX1", "T1", 1, 1);
  EXPECT_EQ(graph.getPath("S1", "T1"), (Path{"S1", "XX1", "T1"}));
}

// T1 is first queued from S1 at cost 10. Settling MM1 offers 2 + 3 = 5, which must replace both
// the cost and the node it was reached from. The way back does the same for S1.
TEST(GraphSearch, ALoweredCostReplacesTheLinkIntoAQueuedNode) {
  Graph graph;
  link(graph, "S1", "T1", 10, 10);
  link(graph, "S1", "MM1", 2, 2);
  link(graph, "MM1", "T1", 3, 3);
  EXPECT_EQ(graph.getPath("S1", "T1"), (Path{"S1", "MM1", "T1"}));
  EXPECT_EQ(graph.getPath("T1", "S1"), (Path{"T1", "MM1", "S1"}));
}

// A direct ride of 21 minutes against 20 minutes of riding with two changes in between.
Graph changesAgainstDirect() {
  Graph graph;
  link(graph, "AB1", "AB2", 9, 21);
  link(graph, "AB1", "AB3", 3, 10);
  change(graph, "AB3", "CD3");
  link(graph, "CD3", "CD4", 2, 5);
  change(graph, "CD4", "AB4");
  link(graph, "AB4", "AB2", 2, 5);
  return graph;
}

// The detour wins in modes 0 and 1; in mode 2 its changes outweigh the one minute it saves.
TEST(GraphSearch, ModesWeighChanges) {
  Graph graph = changesAgainstDirect();
  const Path detour{"AB1", "AB3", "CD3", "CD4", "AB4", "AB2"};
  const Path direct{"AB1", "AB2"};
  struct Case {
    int mode;
    Path expected;
  };
  for (const Case& c : {Case{0, detour}, Case{1, detour}, Case{2, direct}}) {
    EXPECT_EQ(graph.getPath("AB1", "AB2", c.mode), c.expected) << "mode " << c.mode;
  }
  EXPECT_DOUBLE_EQ(graph.getPathTime(detour), 20);
  // Two changes at 3 each turn 20 into 26, while the direct ride has none and stays at 21.
  EXPECT_DOUBLE_EQ(graph.getPathTime(detour, 3), 26);
  EXPECT_DOUBLE_EQ(graph.getPathTime(direct, 3), 21);
}

// NS1 - NS2 = EW1 - EW2, and NS2 - NS3 = EW3: two interchanges of a small network.
Graph twoInterchanges() {
  Graph graph;
  link(graph, "NS1", "NS2", 1, 2);
  change(graph, "NS2", "EW1");
  link(graph, "EW1", "EW2", 1, 2);
  link(graph, "NS2", "NS3", 1, 2);
  change(graph, "NS3", "EW3");
  return graph;
}

// A returned path need not begin or end with the codes asked for. From EW1 to EW3 the full way is
// EW1, NS2, NS3, EW3; both outer hops are changes, so NS2, NS3 remains. From EW2 to EW3 the change
// EW1 to NS2 lies inside the route and is kept. NS2 to EW1 is a single change and leaves one node,
// not an empty path.
TEST(GraphSearch, AChangeAtEitherEndIsDropped) {
  Graph graph = twoInterchanges();
  struct Case {
    const char* from;
    const char* to;
    Path expected;
  };
  const Case cases[] = {
      {"NS1", "EW1", {"NS1", "NS2"}},  // arrival change dropped
      {"EW1", "NS1", {"NS2", "NS1"}},  // departure change dropped
      {"EW1", "EW3", {"NS2", "NS3"}},  // both ends
      {"EW2", "EW3", {"EW2", "EW1", "NS2", "NS3"}},
      {"NS2", "EW1", {"NS2"}},  // a station to its own other code
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1, 2}) {
      EXPECT_EQ(graph.getPath(c.from, c.to, mode), c.expected)
          << c.from << " to " << c.to << ", mode " << mode;
    }
  }
}

// CG carries no number, unlike EW4. A change to or from such a node survives at either end, where
// one between two numbered codes would be dropped.
TEST(GraphSearch, AChangeToOrFromABranchNodeIsKept) {
  Graph graph;
  link(graph, "EW4", "EW5", 1, 2);
  change(graph, "EW4", "CG");
  link(graph, "CG", "CG1", 2, 3);
  EXPECT_EQ(graph.getPath("CG1", "EW4", 1), (Path{"CG1", "CG", "EW4"}));
  EXPECT_EQ(graph.getPath("EW4", "CG1", 2), (Path{"EW4", "CG", "CG1"}));
  EXPECT_EQ(graph.getPath("EW5", "CG", 1), (Path{"EW5", "EW4", "CG"}));
  EXPECT_EQ(graph.getPath("CG", "EW5", 1), (Path{"CG", "EW4", "EW5"}));
}

// Failure is reported as an empty path in every mode, and the island is tried once as destination
// and once as start.
TEST(GraphSearch, UnknownUnreachableAndSameCodesGiveNoPath) {
  Graph graph = twoInterchanges();
  link(graph, "PE1", "PE2", 1, 1);  // an island
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {{"NS1", "NS1"}, {"XX9", "NS1"}, {"NS1", "XX9"},
                        {"NS1", "PE1"}, {"PE2", "EW2"}, {"", ""}};
  for (const Case& c : cases) {
    for (int mode : {0, 1, 2}) {
      EXPECT_TRUE(graph.getPath(c.from, c.to, mode).empty()) << c.from << " to " << c.to;
    }
  }
  EXPECT_TRUE(Graph().getPath("NS1", "NS2").empty());
}

// The search in between uses another start and another mode, so costs or links left over from it
// would alter the repeated result.
TEST(GraphSearch, EachSearchStartsAfresh) {
  Graph graph = changesAgainstDirect();
  Path first = graph.getPath("AB1", "AB2", 2);
  graph.getPath("CD3", "AB1", 1);
  EXPECT_EQ(graph.getPath("AB1", "AB2", 2), first);
}

}  // namespace
