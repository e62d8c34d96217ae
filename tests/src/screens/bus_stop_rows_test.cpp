// The bus stop screen's rows: headways at a service's first stop by the band of the Singapore
// day, the order of the list, bookmark toggling with its stop rule, and where taps and swipes
// lead.

#include <gtest/gtest.h>

#include "Application.h"
#include "core/Bookmarks.h"
#include "platform/device/atomic_file.h"
#include "platform/sql/sqlite_db.h"
#include "screens/BusRouteScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/paths.h"
#include "tests/support/record_rows.h"

namespace bus_stop_test {
namespace {

// Service 12 direction 2 starts at this stop; so do several others.
const std::string kFirstStop = "10499";

// One headway column of a service, read from the database the app ships.
std::string headway(const std::string& column, const std::string& service, int direction) {
  auto db = platform::sqlite::Database::open(testing_support::builtDatabase(),
                                             platform::sqlite::OpenMode::ReadOnly);
  auto statement = db.prepare("SELECT " + column +
                              " FROM BUS_SERVICES WHERE SI_SVC_NUM = ?1 AND SI_SVC_DIR = ?2");
  if (!statement.bindAll(service, direction).step()) return "";
  return statement.column<std::string>(0);
}

// The numbers a headway text shows: upper (the longer gap) and lower, lower only when the
// two differ.
std::vector<std::string> headwayTexts(const std::string& text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return {std::to_string(std::stoi(text))};
  const std::string first = text.substr(0, dash), second = text.substr(dash + 1);
  if (first == second) return {std::to_string(std::stoi(second))};
  return {std::to_string(std::stoi(second)), std::to_string(std::stoi(first))};
}

struct BandCase {
  const char* name;
  double minutesFromNine;  // from 09:00 Singapore time on the boot day
  const char* column;
  // What the row shows instead of the headway when the hours say the service is over.
  std::vector<std::string> hoursTexts = {};
};

class HeadwayBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(HeadwayBands, FirstStopRowShowsTheHeadwayOfTheBand) {
  const BandCase& c = GetParam();
  const double start = testing_support::AppDriverOptions{}.startMs + c.minutesFromNine * 60'000;
  const std::string text = headway(c.column, "12", 2);
  ASSERT_FALSE(text.empty());
  // The four bands of service 12 differ, so the row tells which one was read.
  for (const char* other : {"SI_FREQ_AM_PK", "SI_FREQ_AM_OF", "SI_FREQ_PM_PK", "SI_FREQ_PM_OF"}) {
    if (std::string(other) != c.column) {
      ASSERT_NE(headway(other, "12", 2), text) << other;
    }
  }

  BusStopApp app(start);
  EXPECT_STREQ(BusStopScreen::frequencyColumn(BusStopScreen::singaporeTimeOfDay(start)), c.column);
  // The service answers for the service starting here: no prediction is shown for it.
  app.reply(kFirstStop, json::array({service("12", bus(app.in(300)), bus(app.in(900)))}));
  BusStopScreen& screen = app.openAndLoad(kFirstStop);
  if (c.hoursTexts.empty()) {
    ASSERT_TRUE(app.runUntil([&] { return screen.bus_freq.count("12-2") == 1; }));
  } else {
    ASSERT_TRUE(app.runUntil([&] { return API::instance().SERVICE_HOURS.contains(kFirstStop); }));
  }
  app.step(5.5);  // the next redraw
  if (c.hoursTexts.empty()) {
    EXPECT_EQ(screen.bus_freq["12-2"], text);
  }

  // The row of 12 towards its other end (direction 2, the bar under the number) is the first
  // "12" on the list; direction 1 ends here and is not listed.
  std::optional<Rectangle> row = app.rowOf("12");
  ASSERT_TRUE(row);
  if (c.hoursTexts.empty()) {
    std::vector<std::string> shown = app.textsIn(*row, app.stageWidth() - 30, app.stageWidth());
    EXPECT_EQ(shown, headwayTexts(text));
  } else {
    EXPECT_EQ(app.textsIn(*row, app.stageWidth() - 60, app.stageWidth()), c.hoursTexts);
  }
  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  EXPECT_EQ(app.colourAt(*picture, app.stageWidth() - 45, row->y + 80), 0x191919u);
  app.writeScreenshot(testing_support::buildDir() /
                      (std::string("bus_stop_headway_") + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    BusStopScreen, HeadwayBands,
    ::testing::Values(BandCase{"0715", -105, "SI_FREQ_AM_PK"},
                      BandCase{"1900", 600, "SI_FREQ_PM_PK"},
                      BandCase{"1901", 601, "SI_FREQ_PM_OF"},
                      BandCase{"1200", 180, "SI_FREQ_AM_OF"},
                      // Friday's service day still: its last bus
                      // left this stop at 24:00 (1440 in BUS_HOURS).
                      BandCase{"0030", -510, "SI_FREQ_AM_OF", {"Last bus left", "00:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BusStopScreen, TimeBandsFollowSingaporeWhateverTheDeviceZone) {
  struct Case {
    int utcHour, minute;
    int expected;
    const char* column;
  };
  for (const Case& c : {Case{22, 30, 630, "SI_FREQ_AM_PK"}, Case{0, 30, 830, "SI_FREQ_AM_PK"},
                        Case{0, 31, 831, "SI_FREQ_AM_OF"}, Case{9, 0, 1700, "SI_FREQ_PM_PK"},
                        Case{16, 29, 29, "SI_FREQ_AM_OF"}, Case{22, 29, 629, "SI_FREQ_AM_OF"}}) {
    const double ms = 1435276800000.0 + (c.utcHour * 60 + c.minute) * 60'000.0;
    EXPECT_EQ(BusStopScreen::singaporeTimeOfDay(ms), c.expected) << c.utcHour << ":" << c.minute;
    EXPECT_STREQ(BusStopScreen::frequencyColumn(c.expected), c.column) << c.expected;
  }
}

std::vector<std::string> toasts(BusStopApp& app) {
  std::vector<std::string> found;
  for (const auto& call : app.extension().calls) {
    if (call.name == "toast" && call.args.is_array() && !call.args.empty())
      found.push_back(call.args[0].get<std::string>());
  }
  return found;
}

// The number box toggles the service's bookmark; the stop bookmark goes with the last one.
TEST(BusStopScreen, BookmarkTogglingKeepsOrRemovesTheStop) {
  BusStopApp app;
  app.openAndLoad();
  Bookmarks& bookmarks = Bookmarks::instance();
  ASSERT_FALSE(bookmarks.hasBusStop(kStop));

  auto tapNumber = [&](const std::string& number) {
    std::optional<Rectangle> row = app.rowOf(number);
    ASSERT_TRUE(row) << number;
    app.tap({30, row->y + 44});
    app.step(0.2);
  };
  tapNumber("12");
  EXPECT_TRUE(bookmarks.hasBusService("12", 1, kStop));
  EXPECT_TRUE(bookmarks.hasBusStop(kStop));
  tapNumber("33");
  EXPECT_TRUE(bookmarks.hasBusService("33", 1, kStop));
  EXPECT_EQ(toasts(app), (std::vector<std::string>{"Bookmark added", "Bookmark added"}));

  tapNumber("12");
  EXPECT_FALSE(bookmarks.hasBusService("12", 1, kStop));
  EXPECT_TRUE(bookmarks.hasBusStop(kStop)) << "33 is still bookmarked here";
  tapNumber("33");
  EXPECT_FALSE(bookmarks.hasBusService("33", 1, kStop));
  EXPECT_FALSE(bookmarks.hasBusStop(kStop));
  EXPECT_EQ(toasts(app), (std::vector<std::string>{"Bookmark added", "Bookmark added",
                                                   "Bookmark removed", "Bookmark removed"}));
}

// A service that loses its bookmark goes back to its place in the services query's order at
// the next sort, not only when the screen is opened again.
TEST(BusStopScreen, UnbookmarkedServiceReturnsToItsPlace) {
  BusStopApp app;
  BusStopScreen& screen = app.openAndLoad();
  auto numbers = [&] {
    std::vector<std::string> out;
    for (const auto& shown : app.texts())
      if (shown.bounds.x + shown.bounds.width / 2 < 60 && shown.bounds.y > 48)
        out.push_back(shown.text);
    return out;
  };
  // A pull-down a minute on; its reply sorts the list again.
  auto refresh = [&] {
    app.passTime(61);
    // A timed query the minute brought due is let finish first: a pull-down during a query
    // does nothing.
    ASSERT_TRUE(app.runUntil([&] { return app.status() != API::BUS_ARRIVAL_PENDING; }));
    const int before = app.arrivalRequests();
    screen.onGesturePullDownAndRelease();
    ASSERT_TRUE(app.runUntil(
        [&] { return app.arrivalRequests() > before && !BusStopApp::busy(screen); }, 10));
    app.step(0.2);
  };
  auto tapNumber = [&](const std::string& number) {
    std::optional<Rectangle> row = app.rowOf(number);
    ASSERT_TRUE(row) << number;
    app.tap({30, row->y + 44});
    app.step(0.2);
  };
  ASSERT_EQ(numbers(), kStopServices);
  tapNumber("33");
  refresh();
  EXPECT_EQ(numbers(), (std::vector<std::string>{"33", "2", "12", "133"}));
  tapNumber("33");
  refresh();
  EXPECT_EQ(numbers(), kStopServices);
}

// A bookmark that could not be written is not announced as added, and is not kept.
TEST(BusStopScreen, FailedSaveSaysSoAndKeepsNothing) {
  BusStopApp app;
  app.openAndLoad();
  std::optional<Rectangle> row = app.rowOf("12");
  ASSERT_TRUE(row);
  {
    platform::SaveFaultScope fault(platform::SaveFault::kFailBeforeRename);
    app.tap({30, row->y + 44});
    app.step(0.2);
  }
  EXPECT_FALSE(Bookmarks::instance().hasBusService("12", 1, kStop));
  EXPECT_FALSE(Bookmarks::instance().hasBusStop(kStop));
  ASSERT_EQ(toasts(app).size(), 1u);
  EXPECT_NE(toasts(app)[0], "Bookmark added");
  EXPECT_NE(toasts(app)[0].find("not saved"), std::string::npos) << toasts(app)[0];
  Bookmarks::resetForTesting();
  EXPECT_FALSE(Bookmarks::instance().hasBusService("12", 1, kStop)) << "nothing was stored";
}

// Bookmarked services lead the list at the next opening, each group in service-number order;
// with the setting on, services not in operation (any letter case) are dropped.
TEST(BusStopScreen, BookmarkedServicesFirstAndOffServiceHidden) {
  BusStopApp app;
  Application::appData["HIDE_OFF_SERVICE"] = true;
  app.reply(kStop, json::array({service("2", bus(app.in(300)), bus(app.in(900))),
                                service("12", bus(""), bus(""), "NOT IN OPERATION"),
                                service("33", bus(app.in(300)), bus(app.in(900))),
                                service("133", bus(app.in(300)), bus(app.in(900)))}));
  app.openAndLoad();
  Bookmarks::instance().addBusService(API::instance().BUS_SERVICES_AT_BUS_STOP[kStop][3].toRow());
  ASSERT_TRUE(Bookmarks::instance().hasBusService("133", 1, kStop));
  app.app().setScreen(SearchScreen::screenClass());
  app.step(0.2);
  app.open();
  app.step(0.5);
  std::vector<std::string> numbers;
  for (const auto& shown : app.texts())
    if (shown.bounds.x + shown.bounds.width / 2 < 60 && shown.bounds.y > 48)
      numbers.push_back(shown.text);
  EXPECT_EQ(numbers, (std::vector<std::string>{"133", "2", "33"}));
}

// A tap beside the number box opens the route of that service from this stop; a swipe right
// goes back to the screen it came from.
TEST(BusStopScreen, TapOpensTheRouteAndSwipeGoesBack) {
  BusStopApp app;
  app.app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                      ScreenParams{.DATA = records::Stop{.BS_CODE = kStop},
                                   .HISTORY = NearByListScreen::screenClass()});
  ASSERT_TRUE(app.runUntil([&] { return app.rowOf("33").has_value(); }));
  app.tap({200, app.rowOf("33")->y + 44});
  app.step(1);
  Screen* route = app.activeScreen();
  ASSERT_EQ(route, app.app().getScreen(BusRouteScreen::screenClass()));
  const json data = testing_support::dataRow(route->params);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["SVC_NUM"], "33");
  EXPECT_EQ(data["BS_CODE"], kStop);

  auto* stop = dynamic_cast<BusStopScreen*>(app.app().getScreen(BusStopScreen::screenClass()));
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->mRedrawPending, platform::display::kNoAnimation);
  app.app().setScreen(BusStopScreen::screenClass());
  app.step(0.5);
  stop->onGestureSwipeRight();
  app.step(1);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(NearByListScreen::screenClass()));
}

// Back goes where a swipe right goes: to HISTORY, or to search when there is none.
TEST(BusStopScreen, BackReturnsToHistoryOrSearch) {
  {
    BusStopApp app;
    app.app().setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_NONE,
                        ScreenParams{.DATA = records::Stop{.BS_CODE = kStop},
                                     .HISTORY = NearByListScreen::screenClass()});
    app.step(0.5);
    EXPECT_TRUE(app.back());
    app.step(1);
    EXPECT_EQ(app.activeScreen(), app.app().getScreen(NearByListScreen::screenClass()));
  }
  BusStopApp app;
  app.open();
  app.step(0.5);
  EXPECT_TRUE(app.back());
  app.step(1);
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(SearchScreen::screenClass()));
}

}  // namespace
}  // namespace bus_stop_test
