// The bus route screen's arrivals: the origin row's buses, the refresh paced as on the bus
// stop screen through the same arrival entry, boarding at the first stop, and leaving with a
// reply or the route query in flight.

#include <gtest/gtest.h>

#include <string>

#include "screens/BusStopScreen.h"
#include "tests/src/screens/bus_route_app.h"

namespace {

using namespace bus_route_test;
using bus_stop_test::bus;
using bus_stop_test::service;

// The origin row: the first row under the header.
const Rectangle kOriginBand{0, 48, 320, 88};

std::optional<double> pendingSeconds(BusRouteApp& app, const BusRouteScreen& screen) {
  if (screen.mUpdatePending == platform::display::kNoAnimation) return std::nullopt;
  return app.juggler().remainingTime(screen.mUpdatePending);
}

int arrivalRequests(BusRouteApp& app) {
  return app.requests("/ltaodataservice/BusArrival");
}

TEST(BusRouteRefresh, TheOriginRowShowsTheNextTwoBuses) {
  BusRouteApp app;
  Database db;
  app.reply(kStop,
            json::array({service("14", bus(app.in(5 * 60 + 20)), bus(app.in(12 * 60 + 30)))}));
  app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  ASSERT_TRUE(app.runUntil([&] { return app.status(kStop) == "SUCCESS"; }, 10));
  app.step(0.2);
  EXPECT_EQ(app.slotB(kOriginBand), std::vector<std::string>{"5"});
  EXPECT_EQ(app.slotA(kOriginBand), std::vector<std::string>{"12"});
  // Only this service at this stop was asked for.
  EXPECT_EQ(arrivalRequests(app), 1);
}

TEST(BusRouteRefresh, AnOverdueNextBusGivesWayToTheOneAfter) {
  BusRouteApp app;
  Database db;
  app.reply(kStop, json::array({service("14", bus(app.in(-20)),
                                        bus(app.in(6 * 60 + 10), "Standing Available"))}));
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  ASSERT_TRUE(app.runUntil([&] { return app.status(kStop) == "SUCCESS"; }, 10));
  app.step(0.2);
  EXPECT_EQ(app.slotA(kOriginBand), std::vector<std::string>{"6"});
  EXPECT_TRUE(app.slotB(kOriginBand).empty());
  const auto picture = app.screenshot();
  ASSERT_TRUE(picture);
  // The row takes the second bus's load colour.
  EXPECT_EQ(app.colourAt(*picture, 200, 48 + 80), 0xB87B00u);
  (void)screen;
}

TEST(BusRouteRefresh, ComingFromTheBusStopScreenMakesNoSecondQueryWithinAMinute) {
  BusRouteApp app;
  BusStopScreen& stop = app.openAndLoad(kStop);
  const int before = arrivalRequests(app);
  ASSERT_GE(before, 1);
  // The rider taps the row of 14 (away from its number box).
  std::optional<Rectangle> row = app.rowOf("14");
  ASSERT_TRUE(row);
  app.tap({200, row->y + 44});
  Screen* routeScreen = nullptr;
  ASSERT_TRUE(app.runUntil([&] {
    routeScreen = app.app().getScreen(BusRouteScreen::screenClass());
    return routeScreen && app.activeScreen() == routeScreen;
  }));
  auto& route = dynamic_cast<BusRouteScreen&>(*routeScreen);
  ASSERT_TRUE(app.runUntil([&] { return route.mOrigin.has_value(); }));
  app.passTime(50);
  EXPECT_EQ(arrivalRequests(app), before);
  EXPECT_FALSE(app.slotA(kOriginBand).empty()) << "the origin row shows the bus stop screen's data";
  (void)stop;
}

// The reply paces the next query: the earliest bus in seconds less 120, within 60 and 300;
// 60 when a bus is due. The route is opened from the bus stop screen, so the origin row has
// its record from the start and asks for no update of its own while the query is out; the
// pull-down's reply alone then sets what is pending.
TEST(BusRouteRefresh, TheNextQueryIsPacedByTheEarliestBus) {
  struct Case {
    double next, subsequent;  // seconds after the server time
    double expected;
  };
  for (const Case& c : {Case{60, 9 * 60, 60}, Case{8 * 60, 20 * 60, 300}, Case{-5, 8 * 60, 60}}) {
    SCOPED_TRACE(c.next);
    BusRouteApp app;
    app.openAndLoad(kStop);
    std::optional<Rectangle> row = app.rowOf("14");
    ASSERT_TRUE(row);
    app.tap({200, row->y + 44});
    Screen* routeScreen = nullptr;
    ASSERT_TRUE(app.runUntil([&] {
      routeScreen = app.app().getScreen(BusRouteScreen::screenClass());
      return routeScreen && app.activeScreen() == routeScreen;
    }));
    auto& screen = dynamic_cast<BusRouteScreen&>(*routeScreen);
    ASSERT_TRUE(app.runUntil([&] { return screen.mOrigin.has_value(); }));
    app.step(1);
    const int before = arrivalRequests(app);

    app.reply(kStop, json::array({service("14", bus(app.in(c.next)), bus(app.in(c.subsequent)))}));
    screen.flagForUpdate(-1);
    ASSERT_TRUE(app.runUntil(
        [&] { return arrivalRequests(app) == before + 1 && !screen.mBusyIndicator->visible(); },
        10));
    app.step(0.1);
    std::optional<double> left = pendingSeconds(app, screen);
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, c.expected, 2);
    EXPECT_EQ(arrivalRequests(app), before + 1);
  }
}

// With NO_REFRESH on, the opening still loads the arrivals once, and no timed refresh follows.
TEST(BusRouteRefresh, NoRefreshLoadsOnceAndSchedulesNothing) {
  BusRouteApp app;
  Database db;
  app.setFlag("NO_REFRESH", true);
  app.reply(kStop, json::array({service("14", bus(app.in(8 * 60)), bus(app.in(20 * 60)))}));
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14", 2, kStop));
  ASSERT_TRUE(app.runUntil(
      [&] { return app.status(kStop) == "SUCCESS" && !screen.mBusyIndicator->visible(); }, 10));
  app.step(0.2);
  EXPECT_EQ(arrivalRequests(app), 1);
  EXPECT_FALSE(pendingSeconds(app, screen));
  app.passTime(130);
  EXPECT_EQ(arrivalRequests(app), 1);
}

TEST(BusRouteRefresh, BoardingAtTheFirstStopNeverQueriesAndShowsTheHeadway) {
  BusRouteApp app;
  Database db;
  const json record = db.serviceRow("14", 2, "17009");
  ASSERT_EQ(record["SVC_SEQ"], 1);
  BusRouteScreen& screen = app.openRouteAndLoad(record);
  app.passTime(70);
  EXPECT_EQ(arrivalRequests(app), 0);
  EXPECT_FALSE(pendingSeconds(app, screen));
  // 09:00 in Singapore: the morning off-peak headway of 14 dir 2, "10-15".
  EXPECT_EQ(app.slotA(kOriginBand), (std::vector<std::string>{"15", "10"}));
}

TEST(BusRouteRefresh, LeavingWithAReplyInFlightLeavesNothingScheduled) {
  BusRouteApp app;
  Database db;
  app.control(kStop, {{"mode", "delay"}, {"delayMs", 500}});
  BusRouteScreen& screen = app.openRoute(db.serviceRow("14", 2, kStop));
  ASSERT_TRUE(
      app.runUntil([&] { return screen.mBusyIndicator && screen.mBusyIndicator->visible(); }, 5));
  EXPECT_TRUE(app.back());
  app.step(0.5);
  // The late reply only fills the cache.
  ASSERT_TRUE(app.runUntil([&] { return app.status(kStop) == "SUCCESS"; }, 120));
  const int after = arrivalRequests(app);
  EXPECT_EQ(after, 1);
  for (int minute = 0; minute < 60; ++minute) app.frame(60);
  EXPECT_EQ(arrivalRequests(app), after);
  EXPECT_EQ(screen.mUpdatePending, platform::display::kNoAnimation);
  EXPECT_EQ(screen.mRedrawPending, platform::display::kNoAnimation);
  EXPECT_FALSE(screen.mBusyIndicator->visible());
  EXPECT_EQ(app.juggler().remainingTime(screen.mUpdatePending), std::nullopt);
}

TEST(BusRouteRefresh, LeavingWithTheRouteQueryInFlightDropsItsResult) {
  BusRouteApp app;
  Database db;
  BusRouteScreen& screen = app.openRoute(db.serviceRow("14", 2, kStop));
  // The route query leaves 0.1 s after the opening; leave right after it went.
  app.step(0.12);
  EXPECT_TRUE(app.back());
  for (int minute = 0; minute < 60; ++minute) app.frame(60);
  EXPECT_TRUE(screen.rows().empty());
  EXPECT_EQ(arrivalRequests(app), 0);
  EXPECT_EQ(app.nowcastRequests(), 0);
}

}  // namespace
