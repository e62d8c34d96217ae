// The boarding stop's row of the bus route screen with first and last buses: the hours text
// where no bus is estimated, the near last bus beside the minutes, and no live times.

#include <gtest/gtest.h>

#include "platform/device/calendar.h"
#include "tests/src/screens/bus_route_app.h"
#include "tests/support/paths.h"

namespace bus_route_test {
namespace {

// Saturday 21 September 2024, 23:50 in Singapore.
double saturdayNight() {
  return platform::singaporeCalendarToMs({2024, 9, 21, 23, 50, 0, 0});
}

// The boarding stop's row, under the header once the route is in.
Rectangle originBand(BusRouteApp& app) {
  return {0, 48, app.stageWidth(), 88};
}

TEST(BusRouteHours, AServiceWithoutSaturdayBusesSaysSoOnTheBoardingRow) {
  BusRouteApp app(saturdayNight());
  Database db;
  // The stop answers without 14e; 14e runs on weekdays only (SAT_FirstBus "-").
  app.reply(kStop, json::array());
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("14e", 2, kStop));
  ASSERT_TRUE(screen.mOrigin);
  ASSERT_TRUE(app.runUntil(
      [&] {
        return !app.textsIn(originBand(app), app.stageWidth() - 60, app.stageWidth()).empty();
      },
      15));
  EXPECT_EQ(app.textsIn(originBand(app), app.stageWidth() - 60, app.stageWidth()),
            (std::vector<std::string>{"No service", "today"}));
  EXPECT_EQ(app.textsIn(originBand(app), app.stageWidth() - 190, app.stageWidth() - 62),
            std::vector<std::string>{"No live times"});
}

TEST(BusRouteHours, ALastBusWithinHalfAnHourStandsBesideTheMinutes) {
  BusRouteApp app(saturdayNight());
  Database db;
  // Service 7 towards Bedok: its last bus on Saturdays leaves here at 24:00.
  app.reply(kStop, json::array({bus_stop_test::service("7", bus_stop_test::bus(app.in(180)),
                                                       bus_stop_test::bus(app.in(540)))}));
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("7", 2, kStop));
  ASSERT_TRUE(screen.mOrigin);
  ASSERT_TRUE(app.runUntil(
      [&] {
        return !app.textsIn(originBand(app), app.stageWidth() - 190, app.stageWidth() - 62).empty();
      },
      15));
  EXPECT_EQ(app.textsIn(originBand(app), app.stageWidth() - 190, app.stageWidth() - 62),
            std::vector<std::string>{"Last bus 00:00"});
  app.writeScreenshot(testing_support::buildDir() / "bus_route_last_bus.png");
}

}  // namespace
}  // namespace bus_route_test
