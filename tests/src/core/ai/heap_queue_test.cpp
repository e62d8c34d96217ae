/*
 * Runs HeapPriorityQ beside IndexedPriorityQ on the same costs and requires the same pops and the
 * same order of entries. Both queues look costs up in the caller's vector, so a cost is written
 * before insert, and changePriority is called on both queues after it is lowered. The first test
 * does this with random steps, the second by hand on three nodes.
 */
#include "core/ai/HeapPriorityQ.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/ai/IndexedPriorityQ.h"

namespace {

// The heap pops as the sorted list does, ties included: random runs of inserts, lowered costs
// and pops over costs of a few values (so most entries have equals), step by step.
TEST(HeapPriorityQ, PopsInTheSortedListsOrderTiesIncluded) {
  // A fixed seed repeats the same steps each time, so the run and step in a failure message can be
  // reached again.
  std::mt19937 random(29);
  for (int run = 0; run < 400; ++run) {
    const int nodes = 2 + static_cast<int>(random() % 40);
    const int values = 1 + static_cast<int>(random() % 4);
    std::vector<double> costs(static_cast<std::size_t>(nodes), 0);
    IndexedPriorityQ list(costs);
    HeapPriorityQ heap(costs);
    std::vector<int> state(static_cast<std::size_t>(nodes), 0);  // 0 new, 1 queued, 2 popped
    for (int step = 0; step < 4 * nodes; ++step) {
      const int node = static_cast<int>(random() % static_cast<unsigned>(nodes));
      const unsigned action = random() % 3;
      auto& seen = state[static_cast<std::size_t>(node)];
      if (action == 0 && seen == 0) {
        costs[static_cast<std::size_t>(node)] = static_cast<double>(random() % values);
        list.insert(node);
        heap.insert(node);
        seen = 1;
      } else if (action == 1 && seen == 1 && costs[static_cast<std::size_t>(node)] > 0) {
        // Lowers by 1 or 2, so a cost of 1 may become -1; negative costs are ordered too.
        costs[static_cast<std::size_t>(node)] -= 1 + static_cast<double>(random() % 2);
        list.changePriority(node);
        heap.changePriority(node);
      } else if (action == 2) {
        // May meet an empty list; both queues then give -1 and no state changes.
        const int popped = list.pop();
        ASSERT_EQ(heap.pop(), popped) << "run " << run << " step " << step;
        if (popped >= 0) state[static_cast<std::size_t>(popped)] = 2;
      }
      ASSERT_EQ(heap.entries(), list.entries()) << "run " << run << " step " << step;
    }
    while (!list.isEmpty()) ASSERT_EQ(heap.pop(), list.pop()) << "run " << run;
    EXPECT_TRUE(heap.isEmpty());
  }
}

TEST(HeapPriorityQ, TheListsOwnCasesAndNodesNeverQueued) {
  std::vector<double> costs{1, 2, 2};
  HeapPriorityQ queue(costs);
  for (int i = 0; i < 3; ++i) queue.insert(i);
  EXPECT_EQ(queue.pop(), 0);
  // Popping 0 moves the last entry, 2, to the front, ahead of 1 at the same cost.
  EXPECT_EQ(queue.entries(), (std::vector<int>{2, 1})) << "c moved to the front stays in front";
  queue.changePriority(7);  // not a node: nothing happens
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), -1);
}

}  // namespace
