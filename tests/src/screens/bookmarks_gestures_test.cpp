// The bookmarks screen's gestures: a tap on a service opens its route from its stop, a tap on
// a stop its arrivals, a hold shows the stop on the map until Back closes it, swipes lead
// round the ring, the gear opens the settings; leaving stops what the screen scheduled.
#include <gtest/gtest.h>

#include <string>

#include "core/Maps.h"
#include "platform/display/juggler.h"
#include "screens/BusRouteScreen.h"
#include "screens/MRTScreen.h"
#include "screens/NearByListScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/bookmarks_app.h"
#include "tests/support/record_rows.h"

namespace bookmarks_test {
namespace {

class BookmarksGestures : public ::testing::Test {
protected:
  BookmarksGestures() {
    app_.bookmarkThroughBusStop(kStamford, {"33"});
    app_.cacheStops({kStamford});
    app_.openBookmarks();
  }
  BookmarksScreen& screen() { return *app_.bookmarks(); }
  BookmarksApp app_;
};

TEST_F(BookmarksGestures, TappingAServiceOpensItsRouteFromItsStop) {
  ASSERT_EQ(screen().rows().size(), 1u);
  ASSERT_TRUE(serviceOf(screen().rows()[0]));
  const records::StopService record = *serviceOf(screen().rows()[0]);
  app_.tap(BookmarksApp::rowPoint(0));
  Screen* route = app_.app().getScreen(BusRouteScreen::screenClass());
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(app_.activeScreen(), route);
  EXPECT_GT(route->x(), 0) << "slides in from the right";
  ASSERT_TRUE(route->params.DATA);
  ASSERT_NE(route->params.data<records::StopService>(), nullptr);
  EXPECT_EQ(*route->params.data<records::StopService>(), record);
  EXPECT_EQ(testing_support::dataRow(route->params)["SVC_NUM"], "33");
  EXPECT_EQ(testing_support::dataRow(route->params)["BS_CODE"], kStamford);
  ASSERT_NE(route->params.history(), nullptr);
  EXPECT_EQ(*route->params.history(), BookmarksScreen::screenClass());
}

TEST_F(BookmarksGestures, TappingAStopOpensItsBusStopScreen) {
  app_.pullDown();
  ASSERT_TRUE(screen().showingBusStops());
  app_.tap(BookmarksApp::rowPoint(0));
  Screen* stop = app_.app().getScreen(BusStopScreen::screenClass());
  ASSERT_EQ(app_.activeScreen(), stop);
  EXPECT_GT(stop->x(), 0) << "slides in from the right";
  EXPECT_EQ(testing_support::dataRow(stop->params), json({{"BS_CODE", kStamford}}));
  EXPECT_EQ(*stop->params.history(), BookmarksScreen::screenClass());
  app_.step(0.5);
  // And Back comes back here.
  EXPECT_TRUE(app_.back());
  app_.step(0.5);
  EXPECT_EQ(app_.activeScreen(), &screen());
}

// A service bookmarked at a stop the database does not know: its record never comes, so
// the row shows the number alone and ignores taps and holds.
TEST_F(BookmarksGestures, AServiceWhoseStopHasNoRecordIgnoresTaps) {
  records::StopService record = *serviceOf(screen().rows()[0]);
  record.BS_CODE = "99999";
  Bookmarks::instance().addBusService(record);
  app_.pullDown();
  app_.pullDown();
  ASSERT_EQ(screen().rows().size(), 2u);
  ASSERT_TRUE(serviceOf(screen().rows()[1]));
  ASSERT_EQ(serviceOf(screen().rows()[1])->BS_CODE, "99999");
  app_.step(1);
  EXPECT_EQ(app_.rowStrings(1), (std::vector<std::string>{"33"}));
  app_.tap(BookmarksApp::rowPoint(1));
  app_.step(0.1);
  EXPECT_EQ(app_.activeScreen(), &screen());
  // Nor is there a map to show.
  app_.hold(BookmarksApp::rowPoint(1));
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(screen().scrollY(), 48) << "the list stays where it was";
}

TEST_F(BookmarksGestures, HoldingARowShowsItsStopOnTheMapAndBackClosesItFirst) {
  app_.touchBegin(1, BookmarksApp::rowPoint(0));
  app_.frame();
  app_.step(1.05);
  EXPECT_TRUE(Maps::isOpen());
  auto* gear = app_.findAny("settings");
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->parent()->y(), -48) << "the header is hidden while the map shows";

  EXPECT_TRUE(app_.back());
  app_.step(0.5);
  EXPECT_FALSE(Maps::isOpen());
  EXPECT_EQ(app_.activeScreen(), &screen());
  // The list takes touches again: lifting the finger is a tap on the held row.
  app_.touchEnd(1, {160, 44});
  app_.frame();
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(BusRouteScreen::screenClass()));
}

TEST_F(BookmarksGestures, HoldingAStopRowShowsTheMapToo) {
  app_.pullDown();
  app_.hold(BookmarksApp::rowPoint(0));
  EXPECT_TRUE(Maps::isOpen());
  EXPECT_TRUE(app_.back());
  EXPECT_FALSE(Maps::isOpen());
  // Without the map and without HISTORY, Back is the system's.
  EXPECT_FALSE(app_.back());
}

TEST_F(BookmarksGestures, SwipesLeadToTheRailScreenAndToNearby) {
  app_.drag({40, 300}, {300, 300}, 0.3);
  app_.step(0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(MRTScreen::screenClass()));
  app_.app().setScreen(BookmarksScreen::screenClass(), Screen::TRANSIT_NONE);
  app_.step(0.1);
  app_.drag({300, 300}, {40, 300}, 0.3);
  app_.step(0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(NearByListScreen::screenClass()));
}

TEST_F(BookmarksGestures, TheGearOpensTheSettingsWithThisScreenAsHistory) {
  auto* gear = app_.find("settings");
  ASSERT_NE(gear, nullptr);
  app_.tap(*gear);
  Screen* settings = app_.app().getScreen(SettingsScreen::screenClass());
  ASSERT_EQ(app_.activeScreen(), settings);
  EXPECT_EQ(*settings->params.history(), BookmarksScreen::screenClass());
}

// Leaving in the middle of a scroll animation leaves nothing of this screen running.
TEST_F(BookmarksGestures, LeavingStopsWhatTheScreenScheduled) {
  app_.pullDown();  // the release starts the list's settle
  screen().scrollToTop();
  ASSERT_TRUE(app_.juggler().containsTweens(&screen()));
  app_.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  EXPECT_FALSE(app_.juggler().containsTweens(&screen()));
}

}  // namespace
}  // namespace bookmarks_test
