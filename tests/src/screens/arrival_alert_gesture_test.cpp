// Arming an arrival alert from the arrival screens: holding a service's row on the bus stop
// screen, or the boarding stop's row on the route screen, steps its alert through 3, 5 and 1
// minutes and then off; the row notes the armed alert.

#include <gtest/gtest.h>

#include "core/ArrivalAlerts.h"
#include "tests/src/screens/bus_route_app.h"
#include "tests/support/fake_extension_host.h"

namespace bus_route_test {
namespace {

using bus_stop_test::bus;
using bus_stop_test::BusStopApp;
using bus_stop_test::service;

// Goes through every recorded extension call and overwrites the result at each toast, so the
// newest one wins; with no toast so far it returns an empty string.
std::string lastToast(const BusStopApp& app) {
  std::string found;
  for (const auto& call : app.extension().calls)
    if (call.name == "toast" && call.args.is_array() && !call.args.empty())
      found = call.args[0].get<std::string>();
  return found;
}

// Empty when no alert is armed for this stop and service, which lets the fourth hold, the one that
// switches the alert off, be compared like the others.
std::optional<int> armedLead(const std::string& code, const std::string& number) {
  const ArrivalAlerts::Alert* alert = ArrivalAlerts::instance().find(code, number);
  if (!alert) return std::nullopt;
  return alert->leadMinutes;
}

// Only a text equal to the whole of `text` counts, not one that merely contains it. The search
// spans the stage's full width, whatever the band's own x and width.
bool shows(BusStopApp& app, const Rectangle& band, const std::string& text) {
  const std::vector<std::string> found = app.textsIn(band, 0, app.stageWidth());
  return std::find(found.begin(), found.end(), text) != found.end();
}

TEST(ArrivalAlertGesture, HoldingAStopRowStepsTheAlertOfItsService) {
  BusStopApp app;
  app.reply(bus_stop_test::kStop,
            json::array({service("12", bus(app.in(600)), bus(app.in(1500)))}));
  app.openAndLoadRowsFirst();
  const std::optional<Rectangle> row = app.rowOf("12");
  ASSERT_TRUE(row);
  const platform::display::Point middle{row->x + row->width / 2, row->y + row->height / 2};
  // Each hold starts from the alert the previous one left, so the order matters. The fifth entry
  // shows that after off the steps begin again at 3.
  const std::optional<int> expected[] = {3, 5, 1, std::nullopt, 3};
  for (const std::optional<int>& lead : expected) {
    app.hold(middle);
    app.step(0.2);
    EXPECT_EQ(armedLead(bus_stop_test::kStop, "12"), lead);
    if (lead) {
      EXPECT_NE(lastToast(app).find("when bus 12 is " + std::to_string(*lead) + " min away"),
                std::string::npos)
          << lastToast(app);
      EXPECT_NE(lastToast(app).find(ArrivalAlerts::ARMED_NOTE), std::string::npos);
      EXPECT_TRUE(shows(app, *app.rowOf("12"), "Alert " + std::to_string(*lead) + " min"));
    } else {
      EXPECT_EQ(lastToast(app), "Alert for bus 12 cancelled");
      // 1 minute was the lead armed just before this hold, so its note is the one that could
      // linger.
      EXPECT_FALSE(shows(app, *app.rowOf("12"), "Alert 1 min"));
    }
  }
  EXPECT_EQ(dynamic_cast<BusStopScreen*>(app.activeScreen()) != nullptr, true)
      << "a hold opens nothing";
  // Ended elsewhere (from the bookmarks screen, or firing): the row's note goes at once.
  ArrivalAlerts::instance().cancel(bus_stop_test::kStop, "12");
  // The loop's last hold left a 3-minute alert armed, so there was a note to remove.
  app.step(0.2);
  EXPECT_FALSE(shows(app, *app.rowOf("12"), "Alert 3 min"));
}

TEST(ArrivalAlertGesture, HoldingTheBoardingRowArmsTheRoutesService) {
  BusRouteApp app;
  Database db;
  app.reply(kStop, json::array({service("7", bus(app.in(900)), bus(app.in(1500)))}));
  BusRouteScreen& screen = app.openRouteAndLoad(db.serviceRow("7", 2, kStop));
  ASSERT_TRUE(screen.mOrigin);
  // Rows start below the 48-point header and are 88 points high, so y = 92 is the middle of the
  // first row, the same band the note is looked for in below.
  app.hold({160, 48 + 44});
  app.step(0.2);
  EXPECT_EQ(armedLead(kStop, "7"), 3);
  EXPECT_TRUE(shows(app, {0, 48, app.stageWidth(), 88}, "Alert 3 min"));
  EXPECT_TRUE(dynamic_cast<BusRouteScreen*>(app.activeScreen())) << "a hold opens nothing";
}

}  // namespace
}  // namespace bus_route_test
