/*
 * Sets, advances and reads a hand-driven clock, whose time accepts steps backwards as well as
 * forwards.
 */
#include "platform/device/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeClock, MovesOnlyWhenTold) {
  platform::FakeClock clock(1000);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 1000);
  clock.advanceMs(60000);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 61000);
  clock.setMs(5);
  EXPECT_DOUBLE_EQ(clock.nowMs(), 5);
}

}  // namespace
