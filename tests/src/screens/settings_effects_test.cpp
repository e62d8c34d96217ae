// A switch of the settings screen changes what the bus stop screen does the next time it
// looks, without a restart: the timed refresh, the bus after next, services not in operation.
// Real app, real HTTP to velombar-sim in this process; the settings are turned by taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "core/AppSettings.h"
#include "platform/display/text_field.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/bus_stop_app.h"

namespace bus_stop_test {
namespace {

using Texts = std::vector<std::string>;

// From the bus stop screen to the settings, a tap on the switch named `text`, and Back.
void flipSwitch(BusStopApp& app, std::string_view text) {
  app.app().setScreen(SettingsScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
                      {.HISTORY = BusStopScreen::screenClass()});
  app.step(0.4);
  auto* row = app.findText(text);
  ASSERT_NE(row, nullptr) << text;
  app.tap(*row);
  app.step(0.1);
  ASSERT_TRUE(app.back());
  app.step(0.4);
  ASSERT_EQ(app.activeScreen(), app.app().getScreen(BusStopScreen::screenClass()));
}

TEST(SettingsEffects, ShowSubsequentBusTakesEffectAtTheNextRedraw) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices)
    services.push_back(service(number, bus(app.in(200)), bus(app.in(560))));
  app.reply(kStop, services);
  app.openAndLoad();
  std::optional<Rectangle> row = app.rowOf("33");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotB(*row), Texts{"3"});
  EXPECT_EQ(app.slotA(*row), Texts{"9"});

  flipSwitch(app, "Show Subsequent Bus");
  EXPECT_TRUE(AppSettings::flag(Application::appData, "HIDE_SUBSEQUENT"));
  app.step(0.5);
  row = app.rowOf("33");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotB(*row), Texts{});
  EXPECT_EQ(app.slotA(*row), Texts{"3"});

  flipSwitch(app, "Show Subsequent Bus");
  app.step(0.5);
  row = app.rowOf("33");
  ASSERT_TRUE(row);
  EXPECT_EQ(app.slotB(*row), Texts{"3"});
  EXPECT_EQ(app.slotA(*row), Texts{"9"});
}

TEST(SettingsEffects, ShowBusesNotInOperationTakesEffectAtTheNextSort) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices) {
    services.push_back(number == "33"
                           ? service(number, bus(app.in(320)), bus(app.in(900)), "Not In Operation")
                           : service(number, bus(app.in(320)), bus(app.in(900))));
  }
  app.reply(kStop, services);
  app.openAndLoad();
  ASSERT_TRUE(app.rowOf("33"));

  flipSwitch(app, "Show Buses Not In Operation");
  EXPECT_TRUE(AppSettings::flag(Application::appData, "HIDE_OFF_SERVICE"));
  app.step(0.5);
  EXPECT_FALSE(app.rowOf("33")) << "dropped when the screen was shown again";
  EXPECT_TRUE(app.rowOf("133"));

  flipSwitch(app, "Show Buses Not In Operation");
  app.step(0.5);
  EXPECT_TRUE(app.rowOf("33"));
}

TEST(SettingsEffects, AutoRefreshOffStopsTheTimedRefreshAndOnBringsItBack) {
  BusStopApp app;
  json services = json::array();
  for (const std::string& number : kStopServices)
    services.push_back(service(number, bus(app.in(1200)), bus(app.in(1800))));
  app.reply(kStop, services);
  BusStopScreen& screen = app.openAndLoadRowsFirst();
  app.awaitNextTimedReply(screen);
  ASSERT_TRUE(app.pendingSeconds(screen)) << "a timed refresh follows every reply";

  flipSwitch(app, "Auto Refresh");
  EXPECT_TRUE(AppSettings::flag(Application::appData, "NO_REFRESH"));
  const int requests = app.arrivalRequests();
  app.passTime(400);
  EXPECT_EQ(app.arrivalRequests(), requests) << "no timed query with auto refresh off";
  EXPECT_FALSE(app.pendingSeconds(screen));

  // On again: shown again with data older than 90 s, the screen asks at once.
  flipSwitch(app, "Auto Refresh");
  EXPECT_FALSE(AppSettings::flag(Application::appData, "NO_REFRESH"));
  ASSERT_TRUE(app.runUntil([&] { return app.arrivalRequests() > requests; }, 5));
  ASSERT_TRUE(app.runUntil([&] { return !BusStopApp::busy(screen); }));
  app.step(0.2);
  EXPECT_TRUE(app.pendingSeconds(screen)) << "and paces the next one from the reply";
}

}  // namespace
}  // namespace bus_stop_test
