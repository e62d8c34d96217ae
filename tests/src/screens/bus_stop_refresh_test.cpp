// How the bus stop screen keeps itself fresh: the next timed query paced by the earliest bus
// of a reply, a pending update brought forward, the setting that turns the timed refresh off,
// and the rider's pull-down against the client's rate limit.

#include <gtest/gtest.h>

#include "Application.h"
#include "tests/src/screens/bus_stop_app.h"

namespace bus_stop_test {
namespace {

// Every service of the stop with buses at `nextSeconds` and `nextSeconds` + 10 minutes, but
// the one named `early`, whose next bus comes at `earlySeconds`.
json servicesWith(BusStopApp& app, double nextSeconds, const std::string& early = "",
                  double earlySeconds = 0) {
  json services = json::array();
  for (const std::string& number : kStopServices) {
    const double next = number == early ? earlySeconds : nextSeconds;
    services.push_back(service(number, bus(app.in(next)), bus(app.in(nextSeconds + 600))));
  }
  return services;
}

struct PacingCase {
  const char* name;
  double nextSeconds;    // every service
  double earlySeconds;   // service 33's next bus
  double expectedDelay;  // seconds to the next timed update
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, TheEarliestBusSetsTheNextTimedUpdate) {
  const PacingCase& c = GetParam();
  BusStopApp app;
  app.reply(kStop, servicesWith(app, c.nextSeconds, "33", c.earlySeconds));
  BusStopScreen& screen = app.openAndLoadRowsFirst();
  app.awaitNextTimedReply(screen);
  std::optional<double> pending = app.pendingSeconds(screen);
  ASSERT_TRUE(pending);
  // Measured a few frames after the reply came in.
  EXPECT_LE(*pending, c.expectedDelay);
  EXPECT_GT(*pending, c.expectedDelay - 1);
}

INSTANTIATE_TEST_SUITE_P(BusStopScreen, Pacing,
                         ::testing::Values(
                             // 10 minutes: 3 minutes before it is 420 s, lowered to 300.
                             PacingCase{"ten_minutes", 1200, 600, 300},
                             // 4 minutes: 60 s, raised to 120.
                             PacingCase{"four_minutes", 1200, 240, 120},
                             // 5 minutes: 120 s exactly.
                             PacingCase{"five_minutes", 1200, 300, 120},
                             // 6 minutes: 180 s.
                             PacingCase{"six_minutes", 1200, 360, 180},
                             // A next bus at the server time: due, 60 s.
                             PacingCase{"due", 1200, 0, 60},
                             // A next bus overdue: due as well.
                             PacingCase{"overdue", 1200, -5, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply before the last shows the same rule: the rows drawn before any reply pull the
// update to a minute, and the first reply's longer delay fires it at once.
TEST(BusStopScreen, FirstReplyAfterRowsWithoutPredictionRetimesToAMinute) {
  BusStopApp app;
  app.reply(kStop, servicesWith(app, 1200, "33", 600));
  BusStopScreen& screen = app.openAndLoadRowsFirst();
  const double receipt = API::instance().BUS_ARRIVAL_INFO[kStop].timestamp.value();
  std::optional<double> pending = app.pendingSeconds(screen);
  ASSERT_TRUE(pending);
  EXPECT_NEAR(*pending, (receipt + 60'000 - app.clock().nowMs()) / 1000, 0.05);
}

// A later request with more time than the pending update has left fires that update at once;
// as the last reply is under a minute old, it re-times itself to a minute after the reply.
TEST(BusStopScreen, PendingUpdateWithLessTimeFiresAtOnce) {
  BusStopApp app;
  app.reply(kStop, servicesWith(app, 1200, "33", 240));
  BusStopScreen& screen = app.openAndLoadRowsFirst();
  app.awaitNextTimedReply(screen);
  const double receipt = API::instance().BUS_ARRIVAL_INFO[kStop].timestamp.value();
  ASSERT_NEAR(*app.pendingSeconds(screen), 120, 1);
  const int requests = app.arrivalRequests();

  app.step(30);
  screen.flagForUpdate(300);
  std::optional<double> pending = app.pendingSeconds(screen);
  ASSERT_TRUE(pending);
  const double expected = (receipt + 60'000 - app.clock().nowMs()) / 1000;
  EXPECT_NEAR(*pending, expected, 0.05);
  EXPECT_EQ(app.arrivalRequests(), requests);

  // A pending update with more time left is brought forward instead.
  screen.flagForUpdate(10);
  EXPECT_NEAR(*app.pendingSeconds(screen), 10, 0.001);
}

// With the timed refresh off, opening a stop with no arrivals still loads them once; no timed
// query follows, and the pull-down still works.
TEST(BusStopScreen, NoRefreshStillLoadsOnceAndPullDownWorks) {
  BusStopApp app;
  Application::appData["NO_REFRESH"] = true;
  app.reply(kStop, servicesWith(app, 400, "33", 200));
  BusStopScreen& screen = app.openAndLoad();
  EXPECT_EQ(app.arrivalRequests(), 1);
  EXPECT_FALSE(app.pendingSeconds(screen));

  app.passTime(400);
  EXPECT_EQ(app.arrivalRequests(), 1);

  // A pull-down by gesture: held and dragged well below the header, then released.
  app.drag({100, 120}, {100, 400}, 1.0);
  app.step(0.1);
  EXPECT_TRUE(BusStopApp::busy(screen) || app.arrivalRequests() == 2);
  ASSERT_TRUE(
      app.runUntil([&] { return app.arrivalRequests() == 2 && !BusStopApp::busy(screen); }));
  app.passTime(300);
  EXPECT_EQ(app.arrivalRequests(), 2);
}

// Two pull-downs within one clock minute: the second is refused, its spinner stays a second,
// the status turns to error, and the client replays it a minute later.
TEST(BusStopScreen, SecondPullDownInAMinuteIsRefusedAndReplayed) {
  BusStopApp app;
  app.reply(kStop, servicesWith(app, 1200));
  BusStopScreen& screen = app.openAndLoad();
  ASSERT_EQ(app.arrivalRequests(), 1);

  screen.onGesturePullDownAndRelease();
  EXPECT_TRUE(BusStopApp::busy(screen));
  // A pull-down while a query is under way does nothing.
  screen.onGesturePullDownAndRelease();
  ASSERT_TRUE(app.runUntil([&] { return !BusStopApp::busy(screen); }));
  EXPECT_EQ(app.arrivalRequests(), 2);
  EXPECT_EQ(app.status(), "SUCCESS");

  screen.onGesturePullDownAndRelease();  // same clock minute
  EXPECT_TRUE(BusStopApp::busy(screen));
  app.step(0.9);
  EXPECT_TRUE(BusStopApp::busy(screen));
  EXPECT_NE(app.status(), "ERROR");
  app.step(0.2);
  EXPECT_FALSE(BusStopApp::busy(screen));
  EXPECT_EQ(app.status(), "ERROR");
  EXPECT_EQ(app.arrivalRequests(), 2);

  // The replay, a minute after the refusal, is taken like any reply.
  ASSERT_TRUE(app.runUntil([&] { return app.arrivalRequests() == 3; }, 70));
  ASSERT_TRUE(app.runUntil([&] { return app.status() == "SUCCESS"; }));
}

// Back in the foreground after an error the stop is queried again at once; with fresh data
// nothing is asked.
TEST(BusStopScreen, ReturnToForegroundAfterAnError) {
  BusStopApp app;
  app.reply(kStop, servicesWith(app, 1200));
  BusStopScreen& screen = app.openAndLoad();
  const int requests = app.arrivalRequests();
  app.deactivate();
  app.activate();
  app.step(0.5);
  EXPECT_EQ(app.arrivalRequests(), requests);

  app.control(kStop, {{"mode", "error"}});
  app.step(61);
  screen.onGesturePullDownAndRelease();
  ASSERT_TRUE(app.runUntil([&] { return app.status() == "ERROR" && !BusStopApp::busy(screen); }));
  app.reply(kStop, servicesWith(app, 1200));
  const int afterError = app.arrivalRequests();
  app.step(61);  // a new clock minute
  app.deactivate();
  app.activate();
  ASSERT_TRUE(app.runUntil([&] { return app.status() == "SUCCESS"; }));
  EXPECT_GT(app.arrivalRequests(), afterError);
}

}  // namespace
}  // namespace bus_stop_test
