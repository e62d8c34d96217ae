/*
 * Checks how the simulated clock derives its time from a source of real time, which FakeRealTime
 * replaces so that no test has to wait. A running clock adds the real time passed since it was
 * last set, and a frozen one moves by set, advance or reset alone.
 */
#include "sim/sim_clock.h"

#include <gtest/gtest.h>

namespace {

// The real time, moved by hand.
struct FakeRealTime {
  double now = 1'000'000;
  sim::SimClock::RealTime fn() {
    // The lambda keeps a pointer to this object, so it must outlive the clock that calls it.
    return [this] { return now; };
  }
};

TEST(SimClockTest, FollowsTheRealClockByDefault) {
  FakeRealTime real;
  sim::SimClock clock({}, real.fn());
  EXPECT_EQ(clock.nowMs(), 1'000'000);
  real.now += 5'000;
  EXPECT_EQ(clock.nowMs(), 1'005'000);
  EXPECT_FALSE(clock.frozen());
}

TEST(SimClockTest, StartsAtAMomentAndRunsOnOrStays) {
  FakeRealTime real;
  sim::SimClock running({42'000, false}, real.fn());
  sim::SimClock frozen({42'000, true}, real.fn());
  real.now += 1'500;
  EXPECT_EQ(running.nowMs(), 43'500);
  EXPECT_EQ(frozen.nowMs(), 42'000);
}

TEST(SimClockTest, SetAdvanceAndReset) {
  FakeRealTime real;
  sim::SimClock clock({42'000, true}, real.fn());
  clock.set(100'000);
  real.now += 10'000;
  EXPECT_EQ(clock.nowMs(), 100'000) << "still frozen";
  clock.advance(60'000);
  EXPECT_EQ(clock.nowMs(), 160'000);

  clock.set(200'000, false);  // thaws
  real.now += 2'000;
  EXPECT_EQ(clock.nowMs(), 202'000);
  clock.advance(1'000);
  real.now += 1'000;
  // 200,000 set, 2,000 and 1,000 of real time, and 1,000 advanced.
  EXPECT_EQ(clock.nowMs(), 204'000);
  clock.set(300'000, true);
  real.now += 1'000;
  EXPECT_EQ(clock.nowMs(), 300'000);

  // Restores both the starting moment and the frozen state.
  clock.reset();
  real.now += 1'000;
  EXPECT_EQ(clock.nowMs(), 42'000);
  EXPECT_TRUE(clock.frozen());
}

}  // namespace
