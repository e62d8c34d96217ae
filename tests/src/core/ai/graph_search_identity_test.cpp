// The rail search on its open list gives every result of the search on the sorted list, ties
// included: for every ordered pair of a network's codes and every cost mode, the settled
// links, the costs and the best links match link for link, on the 2015 network and on the
// build's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/ai/Graph.h"
#include "core/ai/IndexedPriorityQ.h"
#include "tests/support/paths.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace {

struct SearchState {
  std::vector<std::optional<Edge>> settled;
  std::vector<double> costs;
  std::vector<std::optional<Edge>> best;
};

double costOf(const Edge& edge, int mode) {
  if (edge.isTransfer()) return mode == 2 ? 3.0 : 0.0;
  return mode == 0 ? edge.distance : edge.time;
}

// The search as it runs on the sorted list.
SearchState listSearch(const Graph& graph, int source, int target, int mode) {
  const auto count = static_cast<std::size_t>(graph.numNodes());
  SearchState s{std::vector<std::optional<Edge>>(count), std::vector<double>(count, 0),
                std::vector<std::optional<Edge>>(count)};
  IndexedPriorityQ queue(s.costs);
  queue.insert(source);
  while (!queue.isEmpty()) {
    const int n = queue.pop();
    const auto at = static_cast<std::size_t>(n);
    s.settled[at] = s.best[at];
    if (n == target) break;
    for (const Edge& edge : graph.getEdges(n)) {
      if (!graph.validIndex(edge.to)) continue;
      const auto to = static_cast<std::size_t>(edge.to);
      const double cost = s.costs[at] + costOf(edge, mode);
      if (!s.best[to]) {
        s.costs[to] = cost;
        queue.insert(edge.to);
        s.best[to] = edge;
      } else if (cost < s.costs[to] && !s.settled[to]) {
        s.costs[to] = cost;
        queue.changePriority(edge.to);
        s.best[to] = edge;
      }
    }
  }
  return s;
}

bool sameLinks(const std::vector<std::optional<Edge>>& a,
               const std::vector<std::optional<Edge>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) return false;
    if (a[i] && (a[i]->from != b[i]->from || a[i]->to != b[i]->to ||
                 a[i]->distance != b[i]->distance || a[i]->time != b[i]->time))
      return false;
  }
  return true;
}

class GraphSearchIdentity : public ::testing::TestWithParam<bool> {};

TEST_P(GraphSearchIdentity, EveryPairInEveryModeSettlesAsTheSortedListDoes) {
  Graph graph = rail_test::shippedGraph(GetParam() ? testing_support::currentInstallDir()
                                                   : testing_support::installDir());
  ASSERT_GT(graph.numNodes(), 100);
  int differences = 0;
  long long ties = 0;
  for (int mode = 0; mode <= 2; ++mode) {
    for (int from = 0; from < graph.numNodes(); ++from) {
      for (int to = 0; to < graph.numNodes(); ++to) {
        graph.getPath(graph.getNode(from), graph.getNode(to), mode);
        const SearchState expected = listSearch(graph, from, to, mode);
        const bool same = sameLinks(graph.SPT(), expected.settled) &&
                          graph.cost2Node() == expected.costs &&
                          sameLinks(graph.SF(), expected.best);
        if (!same && ++differences <= 5) {
          ADD_FAILURE() << graph.getNode(from) << " -> " << graph.getNode(to) << " mode " << mode;
        }
      }
      // Counted so the test shows it meets equal costs, where the order decides: the nodes a
      // whole search from here reaches at a cost another reaches too.
      const SearchState whole = listSearch(graph, from, -1, mode);
      std::vector<double> reached;
      for (std::size_t i = 0; i < whole.costs.size(); ++i)
        if (whole.best[i]) reached.push_back(whole.costs[i]);
      std::sort(reached.begin(), reached.end());
      for (std::size_t i = 1; i < reached.size(); ++i) ties += reached[i] == reached[i - 1];
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(ties, 0);
}

INSTANTIATE_TEST_SUITE_P(Networks, GraphSearchIdentity, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BuildsOwn") : std::string("Of2015");
                         });

}  // namespace
