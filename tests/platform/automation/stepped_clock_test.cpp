// The stepped clock: frame clock and device clock move together and land exactly; the frame
// rate of the moment sets the frame length; pending work lands before the next frame; the
// observer hears every move of the device clock.
#include "platform/automation/stepped_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/clock.h"
#include "platform/device/main_queue.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"

namespace {

using platform::automation::SteppedClock;

class SteppedClockTest : public ::testing::Test {
protected:
  SteppedClockTest()
      : clock_(1435366800000.0),
        stage_(320, 480),
        loop_(options(), queue_, juggler_, stage_),
        stepped_(clock_, loop_, queue_) {}
  static platform::FrameLoop::Options options() {
    platform::FrameLoop::Options o;
    o.headless = true;
    o.width = 160;
    o.height = 240;
    o.renderEveryStep = false;
    return o;
  }
  platform::FakeClock clock_;
  platform::MainQueue queue_;
  platform::display::Juggler juggler_;
  platform::display::Stage stage_;
  platform::FrameLoop loop_;
  SteppedClock stepped_;
};

TEST_F(SteppedClockTest, AWaitMovesBothClocksByExactlyItsLength) {
  bool early = false, late = false;
  juggler_.delayCall([&] { early = true; }, 59.9);
  juggler_.delayCall([&] { late = true; }, 60.1);
  stepped_.wait(60);
  EXPECT_EQ(clock_.nowMs(), 1435366800000.0 + 60000.0);
  EXPECT_NEAR(juggler_.elapsedTime(), 60.0, 1e-9);
  EXPECT_TRUE(early);
  EXPECT_FALSE(late);
  EXPECT_EQ(loop_.frameCount(), 1800u);

  // A length that is no whole number of frames still lands on the millisecond.
  stepped_.wait(0.05);
  EXPECT_EQ(clock_.nowMs(), 1435366800000.0 + 60050.0);
  EXPECT_EQ(loop_.frameCount(), 1802u);
}

TEST_F(SteppedClockTest, FramesFollowTheFrameRateOfTheMoment) {
  loop_.setFrameRate(1);
  stepped_.wait(10);
  EXPECT_EQ(loop_.frameCount(), 10u);
  EXPECT_EQ(clock_.nowMs(), 1435366800000.0 + 10000.0);
}

TEST_F(SteppedClockTest, SettingTheDeviceTimeLeavesTheFrameClockAndTellsTheObserver) {
  std::vector<double> heard;
  stepped_.setObserver([&](double ms) { heard.push_back(ms); });
  stepped_.setDeviceTime(1000);
  EXPECT_EQ(juggler_.elapsedTime(), 0);
  EXPECT_EQ(loop_.frameCount(), 0u);
  stepped_.frame(0.5);
  EXPECT_EQ(heard, (std::vector<double>{1000, 1500}));
  EXPECT_EQ(clock_.nowMs(), 1500);
}

TEST_F(SteppedClockTest, PendingWorkLandsInTheNextFrameHoweverSlow) {
  std::atomic<bool> pending{true};
  bool landed = false;
  stepped_.setWorkPending([&] { return pending.load(); });
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    queue_.post([&] { landed = true; });
    pending = false;
  });
  stepped_.frame(1.0 / 30);
  worker.join();
  EXPECT_TRUE(landed);
  EXPECT_EQ(loop_.frameCount(), 1u);
}

TEST_F(SteppedClockTest, WorkThatAnswersInStepsHasLandedWholeBeforeTheNextFrame) {
  // As an HTTP reply does: its head reaches the queue first, its body a while later.
  std::atomic<bool> pending{true};
  std::vector<std::string> landed;
  stepped_.setWorkPending([&] { return pending.load(); });
  std::thread worker([&] {
    queue_.post([&] { landed.push_back("head"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    queue_.post([&] {
      landed.push_back("body");
      pending = false;
    });
  });
  stepped_.frame(1.0 / 30);
  worker.join();
  EXPECT_EQ(landed, (std::vector<std::string>{"head", "body"}));
  EXPECT_EQ(loop_.frameCount(), 1u);
}

// Work that never lands (a server dripping its reply) costs one step the settle limit once,
// not once a frame: after the first frame has spent it, no later frame of the step waits.
TEST(SteppedClockBudget, OneStepSharesOneSettleLimit) {
  platform::FakeClock clock(1435366800000.0);
  platform::MainQueue queue;
  platform::display::Juggler juggler;
  platform::display::Stage stage(320, 480);
  platform::FrameLoop::Options o;
  o.headless = true;
  o.width = 160;
  o.height = 240;
  o.renderEveryStep = false;
  platform::FrameLoop loop(o, queue, juggler, stage);
  SteppedClock::Options options;
  options.settleLimit = std::chrono::milliseconds(50);
  SteppedClock stepped(clock, loop, queue, options);
  std::size_t lastFrameAsked = ~std::size_t{0};
  int framesThatWaited = 0;
  stepped.setWorkPending([&] {
    if (loop.frameCount() != lastFrameAsked) ++framesThatWaited;
    lastFrameAsked = loop.frameCount();
    return true;
  });

  stepped.beginStep();
  stepped.wait(1);  // 30 frames of one scripted step
  stepped.endStep();
  EXPECT_EQ(loop.frameCount(), 30u);
  EXPECT_EQ(framesThatWaited, 1);

  // Single frames of one step (a gesture, a wait for a text) share it too...
  framesThatWaited = 0;
  stepped.beginStep();
  for (int i = 0; i < 10; ++i) stepped.frame(1.0 / 30);
  stepped.endStep();
  EXPECT_EQ(framesThatWaited, 1);
  // ...while outside a step each frame has its own (the test driver's frames).
  framesThatWaited = 0;
  stepped.step(3.0 / 30, 1.0 / 30);
  EXPECT_EQ(framesThatWaited, 3);
}

TEST(SteppedClockBudget, AStopEndsTheFramesOfAStepAtOnce) {
  platform::FakeClock clock(1435366800000.0);
  platform::MainQueue queue;
  platform::display::Juggler juggler;
  platform::display::Stage stage(320, 480);
  platform::FrameLoop::Options o;
  o.headless = true;
  o.width = 160;
  o.height = 240;
  o.renderEveryStep = false;
  platform::FrameLoop loop(o, queue, juggler, stage);
  SteppedClock stepped(clock, loop, queue);
  stepped.setStopRequested([&] { return loop.frameCount() >= 3; });
  stepped.wait(3600);
  EXPECT_EQ(loop.frameCount(), 3u);
}

}  // namespace
