// The search's open list against the sorted list it stands in for: the same pops and the same
// order after every step, over long runs of inserts, lowered costs and pops with many equal
// costs, and the cases of the order's rules one by one.
#include "core/ai/OpenList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ai/IndexedPriorityQ.h"

namespace {

using Order = std::vector<int>;

TEST(OpenList, InsertGoesBehindEqualCostsAndPopPutsTheLastEntryInFrontOfItsEquals) {
  OpenList list;
  list.insert(0, 1);
  list.insert(1, 2);
  list.insert(2, 2);
  list.insert(3, 2);
  EXPECT_EQ(list.entries(), (Order{0, 1, 2, 3}));
  EXPECT_EQ(list.pop(), 0);
  EXPECT_EQ(list.entries(), (Order{3, 1, 2}));
  EXPECT_EQ(list.pop(), 3);
  EXPECT_EQ(list.entries(), (Order{2, 1}));
  list.insert(4, 1);
  list.lower(1, 1);
  EXPECT_EQ(list.entries(), (Order{4, 1, 2}));
  list.lower(9, 0);  // not queued
  EXPECT_EQ(list.entries(), (Order{4, 1, 2}));
  EXPECT_EQ(list.pop(), 4);
  EXPECT_EQ(list.pop(), 1);
  EXPECT_EQ(list.pop(), 2);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.pop(), -1);
}

// A small generator, the same run on every machine.
struct Steps {
  std::uint32_t state;
  std::uint32_t next(std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  }
};

TEST(OpenList, PopsAndOrdersAsTheSortedListDoesOverLongRuns) {
  constexpr int kNodes = 40;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    Steps steps{seed};
    std::vector<double> costs(kNodes, 0);
    std::vector<char> queued(kNodes, 0);
    IndexedPriorityQ sorted(costs);
    OpenList list;
    // Few distinct costs, so most steps meet equals.
    const std::uint32_t levels = 2 + seed % 6;
    for (int step = 0; step < 400; ++step) {
      const int node = static_cast<int>(steps.next(kNodes));
      const std::uint32_t what = steps.next(10);
      if (what < 4 && !queued[node]) {
        costs[node] = steps.next(levels);
        sorted.insert(node);
        list.insert(node, costs[node]);
        queued[node] = 1;
      } else if (what < 7 && queued[node] && costs[node] > 0) {
        costs[node] -= 1 + steps.next(static_cast<std::uint32_t>(costs[node]));
        sorted.changePriority(node);
        list.lower(node, costs[node]);
      } else {
        const int popped = sorted.pop();
        ASSERT_EQ(list.pop(), popped) << "seed " << seed << ", step " << step;
        if (popped >= 0) queued[popped] = 0;
      }
      ASSERT_EQ(list.entries(), sorted.entries()) << "seed " << seed << ", step " << step;
    }
  }
}

}  // namespace
