/*
 * Drives the queue from one thread as the main loop would: tasks are posted, nothing runs until
 * drain, and drain returns how many it ran. The wake tests count handler calls, which depend on
 * whether a post finds the queue empty.
 */
#include "platform/device/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MainQueue, RunsPostedTasksInOrderOnDrain) {
  platform::MainQueue queue;
  std::vector<int> order;
  queue.post([&] { order.push_back(1); });
  queue.post([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainQueue, TaskPostedWhileDrainingWaitsForTheNextDrain) {
  platform::MainQueue queue;
  int runs = 0;
  queue.post([&] {
    ++runs;
    queue.post([&] { ++runs; });
  });
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(runs, 2);
}

TEST(MainQueue, WorkerThreadPostsReachTheMainThread) {
  platform::MainQueue queue;
  // Stays the id of no thread until the task runs, so a lost task fails the comparison too.
  std::thread::id ranOn;
  std::thread worker([&] { queue.post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  ASSERT_TRUE(queue.waitFor(std::chrono::milliseconds(1000)));
  queue.drain();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace

namespace {

// A loop sleeping on other sources hears of new work once per drain, from whichever thread
// posts it.
TEST(MainQueueWakeTest, OnePostFindingTheQueueEmptyWakesOnce) {
  platform::MainQueue queue;
  std::atomic<int> wakes{0};
  queue.setWakeHandler([&] { ++wakes; });
  std::thread poster([&] {
    queue.post([] {});
    queue.post([] {});
  });
  poster.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_EQ(queue.drain(), 2u);
  queue.post([] {});
  EXPECT_EQ(wakes.load(), 2);
  // An empty handler turns waking off. The drain after it matters: only a post into an empty queue
  // would have raised the count.
  queue.setWakeHandler({});
  queue.drain();
  queue.post([] {});
  EXPECT_EQ(wakes.load(), 2);
}

}  // namespace
