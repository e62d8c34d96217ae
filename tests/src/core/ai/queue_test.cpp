/*
 * Checks the order in which IndexedPriorityQ hands out node indices, lowest cost first. The queue
 * reads the costs from a list it shares with the caller, so a changed cost takes effect only after
 * changePriority has moved the entry. The order among equal costs is pinned down too, because the
 * choice between equally long routes rests on it.
 */
#include "core/ai/IndexedPriorityQ.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Order = std::vector<int>;

TEST(IndexedPriorityQ, InsertGoesBehindEqualCostsAndPopPutsTheMovedEntryInFront) {
  // a = 0 (cost 1), b = 1 (cost 2), c = 2 (cost 2)
  std::vector<double> costs{1, 2, 2};
  IndexedPriorityQ queue(costs);
  queue.insert(0);
  queue.insert(1);
  queue.insert(2);
  EXPECT_EQ(queue.entries(), (Order{0, 1, 2}));
  EXPECT_EQ(queue.pop(), 0);
  EXPECT_EQ(queue.entries(), (Order{2, 1})) << "c moved to the front stays in front of b";
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queue.pop(), -1) << "popping an empty queue";
}

TEST(IndexedPriorityQ, KeepsAscendingOrderAndSeesTheSharedCosts) {
  std::vector<double> costs{5, 3, 9, 3, 1};
  IndexedPriorityQ queue(costs);
  for (int i = 0; i < 5; ++i) queue.insert(i);
  // Nodes 1 and 3 both cost 3 and keep their insertion order.
  EXPECT_EQ(queue.entries(), (Order{4, 1, 3, 0, 2}));
  // Lowering a queued cost in the shared list, then moving its entry forward: it passes
  // the strictly higher costs only.
  costs[2] = 3;
  queue.changePriority(2);
  EXPECT_EQ(queue.entries(), (Order{4, 1, 3, 2, 0}));
  // Cost 0 is below all the others, so node 0 moves from last place to first.
  costs[0] = 0;
  queue.changePriority(0);
  EXPECT_EQ(queue.entries(), (Order{0, 4, 1, 3, 2}));
  queue.changePriority(7);  // not queued: nothing happens
  EXPECT_EQ(queue.entries(), (Order{0, 4, 1, 3, 2}));
}

TEST(IndexedPriorityQ, PopOfTheOnlyEntryEmptiesTheQueue) {
  std::vector<double> costs{4};
  IndexedPriorityQ queue(costs);
  queue.insert(0);
  EXPECT_FALSE(queue.isEmpty());
  EXPECT_EQ(queue.pop(), 0);
  EXPECT_TRUE(queue.isEmpty());
}

// Two costs allow the indices 0 and 1 only, so inserting 2 must end the process with this message.
// The threadsafe style runs the statement in a freshly started copy of the test program.
TEST(IndexedPriorityQ, ANodeWithoutACostIsABug) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<double> costs{4, 2};
  EXPECT_DEATH(
      {
        IndexedPriorityQ queue(costs);
        queue.insert(0);
        queue.insert(2);
      },
      "queued node 2 has no cost: the list holds 2");
}

}  // namespace
