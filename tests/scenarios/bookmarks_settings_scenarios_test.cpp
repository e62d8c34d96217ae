// The shipped scenarios of the bookmarks and settings screens, run step by step against the
// real app (headless driver, desktop extension at Dhoby Ghaut, velombar-sim in this process,
// the build's database): each lands on the screens it means to show and leaves the app's
// bookmarks and settings as a rider's taps would.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Application.h"
#include "core/AppSettings.h"
#include "core/Bookmarks.h"
#include "core/SQL.h"
#include "net/API.h"
#include "platform/automation/gestures.h"
#include "platform/automation/scenario.h"
#include "platform/automation/scenario_runner.h"
#include "platform/automation/stepped_clock.h"
#include "platform/device/app_version.h"
#include "platform/device/local_store.h"
#include "platform/ext/desktop_extension.h"
#include "platform/net/http_client.h"
#include "scripted/ScreenDump.h"
#include "tests/support/app_driver.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/sim_server.h"

namespace {

namespace automation = platform::automation;
namespace fs = std::filesystem;
using nlohmann::json;

// The simulator first, so the app can be pointed at it.
struct Sim {
  // options() is static because it is called before the server member exists.
  Sim() : server(options()) {}
  static sim::ServerOptions options() {
    sim::ServerOptions o;
    o.database = testing_support::builtDatabase();
    o.clock.startMs = 1435363500000.0;  // 2015-06-27 08:05 in Singapore
    o.clock.frozen = true;
    return o;
  }
  testing_support::SimServer server;
};

// Starts the app for each test with its geocoder, service and map addresses pointing at the
// simulator. run() plays a scenario through the stepped clock and gestures, and dump() reads back
// the JSON it left in out_.
class ShippedScenario : public ::testing::Test {
protected:
  ShippedScenario()
      : app_(driverOptions(sim_.server)),
        stepped_(app_.clock(), app_.frameLoop(), app_.queue()),
        gestures_(app_.frameLoop(), [this](double seconds) { stepped_.frame(seconds); }) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor cannot
    // do that; the rest of the setup still runs after a failed start.
    EXPECT_TRUE(app_.startUp());
    // Replies land in the frame after they were asked for, however loaded the machine: the
    // database's statements as well as HTTP.
    stepped_.setWorkPending([this] {
      const SQL& sql = SQL::instance();
      // A database that is not ready counts as pending only while it has no error, so a failed
      // open does not hold the frames back.
      return app_.http().inFlight() > 0 || sql.isBusy() ||
             (!sql.isReady() && sql.error().is_null());
    });
    const json config = {
        {"DATA_MALL",
         {{"method", "GET"}, {"baseUrl", sim_.server.baseUrl()}, {"headers", json::array()}}},
        {"GMAPS", sim_.server.staticMapPrefix()}};
    // Application and API each take the configuration separately, so both have to be given the
    // simulator's addresses.
    Application::VELOMBAR = config;
    API::instance().setServiceConfig(config);
  }
  // Static, as it runs in the initializer list to build app_. The geocoder address goes in here
  // because it is part of the options the app is constructed with.
  static testing_support::AppDriverOptions driverOptions(testing_support::SimServer& sim) {
    testing_support::AppDriverOptions o;
    platform::ext::DesktopExtensionOptions extension;
    extension.geocoderBaseUrl = sim.baseUrl();
    o.desktopExtension = extension;
    return o;
  }

  // A failed ASSERT leaves only run(), not the test that called it, so the checks after the call
  // still execute.
  void run(const std::string& name) {
    const auto parsed = automation::loadScenario(testing_support::sourceDir() / "scenarios" / name);
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    automation::RunnerHooks hooks;
    hooks.dump = [this] { return ScreenDump::capture(app_.stage()); };
    automation::ScenarioRunner runner(stepped_, gestures_, app_.frameLoop(), app_.stage(),
                                      out_.path(), hooks);
    const auto outcome = runner.run(*parsed.scenario);
    ASSERT_TRUE(outcome.ok) << outcome.message;
  }

  // With exceptions turned off, text that is not JSON parses to a discarded value instead of
  // throwing here.
  json dump(const std::string& name) {
    return json::parse(testing_support::readText(out_.path() / (name + ".json")), nullptr, false);
  }
  // Matches a whole entry, not part of one; anything but an array counts as not having the text.
  static bool has(const json& list, const std::string& text) {
    return list.is_array() && std::find(list.begin(), list.end(), text) != list.end();
  }

  // The order of these members matters: app_ takes its options from sim_, stepped_ holds on to
  // parts of app_, and gestures_ advances frames through stepped_. Destruction runs in reverse, so
  // the server outlives the app.
  Sim sim_;
  testing_support::AppDriver app_;
  testing_support::TempDir out_;
  automation::SteppedClock stepped_;
  automation::Gestures gestures_;
};

TEST_F(ShippedScenario, BookmarksTwoServicesAndShowsThemAndTheirStop) {
  run("bookmarks.txt");

  const auto services = Bookmarks::instance().getBusServices();
  // Without this size check the loop below would pass on an empty list.
  ASSERT_EQ(services->size(), 2u);
  for (const json& record : *services) EXPECT_EQ(record["BS_CODE"], "08057");
  // Both services call at the same stop, which must be listed once.
  EXPECT_EQ(Bookmarks::instance().getBusStops(), json::array({"08057"}));

  const json listed = dump("bookmarks-services");
  EXPECT_EQ(listed["screen"], "BookmarksScreen");
  EXPECT_EQ(listed["title"], "Bookmarks");
  ASSERT_EQ(listed["rows"].size(), 2u);
  for (const json& row : listed["rows"]) EXPECT_EQ(row["BS_CODE"], "08057");
  EXPECT_TRUE(has(listed["texts"], "Dhoby Ghaut Stn"));

  const json stops = dump("bookmarks-stops");
  EXPECT_EQ(stops["screen"], "BookmarksScreen");
  ASSERT_EQ(stops["rows"].size(), 1u);
  EXPECT_EQ(stops["rows"][0]["BS_CODE"], "08057");
  // Within 500 m of the default position.
  ASSERT_TRUE(stops["rows"][0]["distance"].is_number());
  EXPECT_LT(stops["rows"][0]["distance"].get<double>(), 500);

  const json closed = dump("bookmarks-map-closed");
  EXPECT_EQ(closed["screen"], "BookmarksScreen");
  EXPECT_EQ(closed["mapOpen"], false);
  EXPECT_EQ(dump("back-on-nearby")["screen"], "NearByListScreen");
}

TEST_F(ShippedScenario, SettingsTurnsTwoSwitchesOffAndOneOnAgain) {
  run("settings.txt");

  const json shown = dump("settings");
  EXPECT_EQ(shown["screen"], "SettingsScreen");
  EXPECT_EQ(shown["title"], "Settings");
  for (const char* text : {"Auto Refresh", "Show Buses Not In Operation", "Show Rain Forecast",
                           "Show Subsequent Bus", "Rate/Review App"})
    EXPECT_TRUE(has(shown["status"], text)) << text;
  EXPECT_TRUE(has(shown["status"], "Velombar! v" + std::string(platform::appVersion())));

  // The flags are the negatives of the switches: a switch turned off stores true. NO_REFRESH went
  // to true and back to false, HIDE_SUBSEQUENT stayed true, and HIDE_RAIN was never touched.
  EXPECT_FALSE(AppSettings::flag(Application::appData, "NO_REFRESH"));
  EXPECT_TRUE(AppSettings::flag(Application::appData, "HIDE_SUBSEQUENT"));
  EXPECT_FALSE(AppSettings::flag(Application::appData, "HIDE_RAIN"));
  // As stored: the flag turned twice is false, not gone.
  auto store = platform::LocalStore::open(app_.storageDir(), AppSettings::STORE_NAME);
  auto bytes = store.getBytes(AppSettings::ENTRY_NAME);
  ASSERT_TRUE(bytes);
  // Exact equality also demands that HIDE_RAIN has no entry, although flag() reports it as false
  // above.
  EXPECT_EQ(AppSettings::decode(*bytes), json({{"NO_REFRESH", false}, {"HIDE_SUBSEQUENT", true}}));

  EXPECT_EQ(dump("back-on-nearby")["screen"], "NearByListScreen");
}

}  // namespace
