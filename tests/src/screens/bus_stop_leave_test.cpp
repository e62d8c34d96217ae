// Leaving the bus stop screen cancels everything it scheduled: the delayed first query, the
// timed updates, and what a reply still in flight would have re-armed. The late reply only
// fills the cache.

#include <gtest/gtest.h>

#include "screens/SearchScreen.h"
#include "tests/src/screens/bus_stop_app.h"

namespace bus_stop_test {
namespace {

struct LeaveCase {
  const char* name;
  double replyDelayMs;  // the simulator holds each reply this long
  double staySeconds;   // on the screen before leaving
  int requestsBeforeLeaving;
};

class Leaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, NothingIsAskedAfterTheRiderLeft) {
  const LeaveCase& c = GetParam();
  BusStopApp app;
  app.control("*", {{"mode", "delay"}, {"delayMs", c.replyDelayMs}});
  BusStopScreen& screen = app.open();
  app.step(c.staySeconds);
  ASSERT_EQ(BusStopApp::busy(screen), c.requestsBeforeLeaving > 0) << "the premise: asked or not";
  ASSERT_NE(app.status(), "SUCCESS") << "the premise: no reply yet";

  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.5);
  if (c.requestsBeforeLeaving > 0) {
    // The reply lands on the other screen.
    for (int i = 0; i < 100 && app.status() != "SUCCESS"; ++i)
      app.pump(std::chrono::milliseconds(50));
    EXPECT_EQ(app.status(), "SUCCESS") << "the late reply still fills the cache";
  }
  EXPECT_EQ(app.arrivalRequests(), c.requestsBeforeLeaving) << "when leaving";
  // An hour of frame time, a second a frame: every timer the screen could have set falls due.
  for (int second = 0; second < 3600; ++second) app.frame(1.0);
  app.pump();
  EXPECT_EQ(app.arrivalRequests(), c.requestsBeforeLeaving) << "requests after leaving";
}

INSTANTIATE_TEST_SUITE_P(BusStopScreen, Leaving,
                         ::testing::Values(
                             // Back at once: the 0.25 s delayed first query must not run.
                             LeaveCase{"at_once", 0, 0.1, 0},
                             // The first reply still in flight when the rider leaves.
                             LeaveCase{"reply_in_flight", 1500, 0.6, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bus_stop_test
