// Armed arrival alerts on the bookmarks screen: they head either list, follow alerts armed,
// changed and ended elsewhere while the screen shows, and a tap on one cancels it.

#include <gtest/gtest.h>

#include <httplib.h>

#include "core/ArrivalAlerts.h"
#include "tests/src/screens/bookmarks_app.h"

namespace bookmarks_test {
namespace {

TEST(BookmarksAlerts, ArmedAlertsHeadTheListAndATapCancelsOne) {
  BookmarksApp app;
  // No estimates come, so no alert fires while the test looks.
  httplib::Client controls("127.0.0.1", app.simulator().port());
  auto res = controls.Post("/__sim/stop/*", json{{"mode", "error"}}.dump(), "application/json");
  ASSERT_TRUE(res && res->status == 200);
  app.cacheStops({kStamford, kDhobyGhaut});
  app.bookmarkThroughBusStop(kStamford, {"2"});
  ArrivalAlerts& alerts = ArrivalAlerts::instance();
  alerts.arm(kStamford, "12", 3);
  alerts.arm(kDhobyGhaut, "7", 5);
  BookmarksScreen& screen = app.openBookmarks();
  ASSERT_EQ(screen.rows().size(), 3u) << ::testing::PrintToString(screen.rows());
  const std::vector<std::string> first = app.rowStrings(0);
  EXPECT_TRUE(BookmarksApp::has(first, "12")) << ::testing::PrintToString(first);
  EXPECT_TRUE(BookmarksApp::has(first, "Alert when 3 min away"));
  EXPECT_TRUE(BookmarksApp::has(first, std::string(BookmarksScreen::ALERT_CANCEL_HINT)));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(1), "Alert when 5 min away"));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(2), "2"));

  // The stops list shows them too.
  app.pullDown();
  ASSERT_TRUE(screen.showingBusStops());
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Alert when 3 min away"));

  // A tap on the first cancels it; the rows follow at once.
  app.tap(BookmarksApp::rowPoint(0));
  app.step(0.2);
  EXPECT_EQ(alerts.find(kStamford, "12"), nullptr);
  EXPECT_NE(alerts.find(kDhobyGhaut, "7"), nullptr);
  EXPECT_EQ(app.activeScreen(), &screen) << "the tap opens nothing";
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Alert when 5 min away"));

  // Ended elsewhere (the hour passing, say): the row goes while the screen shows.
  alerts.cancel(kDhobyGhaut, "7");
  app.step(0.2);
  EXPECT_FALSE(BookmarksApp::has(app.rowStrings(0), "Alert when 5 min away"));
  EXPECT_FALSE(std::any_of(screen.rows().begin(), screen.rows().end(), [](const Row& row) {
    return std::holds_alternative<BookmarksScreen::AlertRow>(row);
  }));
}

}  // namespace
}  // namespace bookmarks_test
