// The rail map's costs, with the shipped resources and stations:
//
//   AllPairsGetPath: getPath in mode 2 (the planner's second search) over every ordered pair
//     of the network's codes; the time is per round of all pairs, items are single searches.
//   BuildMap: a new map built from the station rows (both resources read and decoded, every
//     group, name and line made), as the rail station screen does once.
//   PinchFrame: one frame of a two-finger pinch over the whole map, after the static layers
//     were flattened: the touches handled and the frame drawn by the headless renderer at
//     480 x 800.
#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "core/ai/Graph.h"
#include "core/ai/GraphReader.h"
#include "core/ai/IndexedPriorityQ.h"
#include "core/ai/OpenList.h"
#include "display/MRTMap.h"
#include "platform/codec/object_encoding.h"
#include "platform/display/stage.h"
#include "platform/render/headless_renderer.h"
#include "platform/render/renderer.h"
#include "tests/support/app_driver.h"
#include "tests/tools/build_rail/rail_resources.h"

namespace {

void BM_AllPairsGetPath(benchmark::State& state) {
  Graph graph = rail_test::shippedGraph();
  const std::vector<std::string> codes = graph.nodes;
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& from : codes) {
      for (const std::string& to : codes) {
        found += graph.getPath(from, to, 2).size();
      }
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()) *
                          static_cast<std::int64_t>(codes.size()));
  state.counters["pairs"] = static_cast<double>(codes.size() * codes.size());
}
BENCHMARK(BM_AllPairsGetPath)->Unit(benchmark::kMillisecond);

// References in the same run, over the same pairs in mode 2: the search loop alone (no path
// read back) on the sorted list it ran on before (IndexedPriorityQ) and on its open list
// (OpenList), and a plain binary-heap Dijkstra (std::priority_queue, stale entries skipped)
// that keeps no tie order, no links and reads no path back.
double linkCost(const Edge& edge) {
  return edge.isTransfer() ? 3.0 : edge.time;
}

// The search loop with three result lists cleared for each search and no path read back, as
// getPath ran it before its state was stamped: on the sorted list, or on the open list
// getPath uses.
template <bool kOpenList>
void allPairsSearch(benchmark::State& state) {
  Graph graph = rail_test::shippedGraph();
  const auto count = static_cast<std::size_t>(graph.numNodes());
  std::vector<double> costs(count);
  std::vector<std::optional<Edge>> settled(count), best(count);
  std::size_t found = 0;
  for (auto _ : state) {
    for (int from = 0; from < graph.numNodes(); ++from) {
      for (int to = 0; to < graph.numNodes(); ++to) {
        costs.assign(count, 0);
        settled.assign(count, std::nullopt);
        best.assign(count, std::nullopt);
        IndexedPriorityQ sorted(costs);
        OpenList open;
        auto insert = [&](int node) {
          if constexpr (kOpenList)
            open.insert(node, costs[static_cast<std::size_t>(node)]);
          else
            sorted.insert(node);
        };
        insert(from);
        while (kOpenList ? !open.isEmpty() : !sorted.isEmpty()) {
          const int n = kOpenList ? open.pop() : sorted.pop();
          const auto at = static_cast<std::size_t>(n);
          settled[at] = best[at];
          if (n == to) break;
          for (const Edge& edge : graph.getEdges(n)) {
            const auto next = static_cast<std::size_t>(edge.to);
            const double cost = costs[at] + linkCost(edge);
            if (!best[next]) {
              costs[next] = cost;
              insert(edge.to);
              best[next] = edge;
            } else if (cost < costs[next] && !settled[next]) {
              costs[next] = cost;
              if constexpr (kOpenList)
                open.lower(edge.to, cost);
              else
                sorted.changePriority(edge.to);
              best[next] = edge;
            }
          }
        }
        found += settled[static_cast<std::size_t>(to)].has_value();
      }
    }
  }
  benchmark::DoNotOptimize(found);
}
void BM_AllPairsSortedList(benchmark::State& state) {
  allPairsSearch<false>(state);
}
BENCHMARK(BM_AllPairsSortedList)->Unit(benchmark::kMillisecond);

void BM_AllPairsOpenList(benchmark::State& state) {
  allPairsSearch<true>(state);
}
BENCHMARK(BM_AllPairsOpenList)->Unit(benchmark::kMillisecond);

void BM_AllPairsPlainHeap(benchmark::State& state) {
  Graph graph = rail_test::shippedGraph();
  const auto count = static_cast<std::size_t>(graph.numNodes());
  std::vector<double> costs(count);
  std::vector<char> done(count);
  std::size_t found = 0;
  using Entry = std::pair<double, int>;
  for (auto _ : state) {
    for (int from = 0; from < graph.numNodes(); ++from) {
      for (int to = 0; to < graph.numNodes(); ++to) {
        costs.assign(count, std::numeric_limits<double>::infinity());
        done.assign(count, 0);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        costs[static_cast<std::size_t>(from)] = 0;
        queue.emplace(0.0, from);
        while (!queue.empty()) {
          const auto [cost, n] = queue.top();
          queue.pop();
          const auto at = static_cast<std::size_t>(n);
          if (done[at]) continue;
          done[at] = 1;
          if (n == to) break;
          for (const Edge& edge : graph.getEdges(n)) {
            const auto next = static_cast<std::size_t>(edge.to);
            const double through = cost + linkCost(edge);
            if (!done[next] && through < costs[next]) {
              costs[next] = through;
              queue.emplace(through, edge.to);
            }
          }
        }
        found += done[static_cast<std::size_t>(to)];
      }
    }
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_AllPairsPlainHeap)->Unit(benchmark::kMillisecond);

void BM_BuildMap(benchmark::State& state) {
  testing_support::AppDriver app;
  if (!app.startUp()) {
    state.SkipWithError("the app did not start");
    return;
  }
  const nlohmann::json rows = rail_test::stationRows();
  for (auto _ : state) {
    auto map = std::make_shared<MRTMap>();
    map->init(rows);
    benchmark::DoNotOptimize(map.get());
    state.PauseTiming();
    app.juggler().removeDelayedCalls(map.get());
    map.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildMap)->Unit(benchmark::kMillisecond);

void BM_PinchFrame(benchmark::State& state) {
  testing_support::AppDriver app;
  if (!app.startUp()) {
    state.SkipWithError("the app did not start");
    return;
  }
  std::string error;
  auto renderer = platform::render::createHeadlessRenderer(480, 800, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto map = MRTMap::sharedInstance();
  map->init(rail_test::stationRows());
  map->setY(48);
  app.stage().addChild(map);
  map->show();
  map->moveTo("NS24/NE6/CC1");
  app.step(2);  // flattened
  const double cx = 160, cy = 300;
  double spread = 40;
  double step = 6;
  app.touchBegin(1, {cx - spread, cy});
  app.touchBegin(2, {cx + spread, cy});
  app.frame();
  for (auto _ : state) {
    // Out to the widest zoom and back in to the narrowest, over and over.
    if (spread > 260 || spread < 20) step = -step;
    spread += step;
    app.touchMove(1, {cx - spread, cy});
    app.touchMove(2, {cx + spread, cy});
    app.frame();
    app.stage().draw(*renderer);
  }
  app.touchEnd(1, {cx - spread, cy});
  app.touchEnd(2, {cx + spread, cy});
  app.frame();
}
BENCHMARK(BM_PinchFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
