// The Nearby screen's gestures: taps open a stop or a station, a hold shows a stop on the
// map, swipes lead round the ring, the gear opens the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Maps.h"
#include "net/API.h"
#include "screens/BookmarksScreen.h"
#include "screens/BusStopScreen.h"
#include "screens/MRTScreen.h"
#include "screens/SearchScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/record_rows.h"

namespace nearby_test {
namespace {

// The first row of a stop (kind 0) or of a station (kind 1); -1 for none.
int indexOf(const std::vector<Row>& rows, std::size_t kind) {
  // Row's index() tells which kind of record a row holds, so the search stops at the first row
  // whose kind matches.
  const auto found =
      std::find_if(rows.begin(), rows.end(), [kind](const Row& r) { return r.index() == kind; });
  // The distance from begin() is the row number that rowPoint() turns into a place on the stage; a
  // caller must rule out -1 before using it as an index.
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}
// Both constants must equal what Row's index() returns for a stop and for a station, or the tests
// would touch the wrong kind of row.
constexpr std::size_t kStop = 0;
constexpr std::size_t kStation = 1;

// The middle of row `index` while the list is at its top.
platform::display::Point rowPoint(int index) {
  // The header takes the top 48 points and each row 88, so row 3 has its middle at 48 + 264 + 44 =
  // 356. Once the list is scrolled these points no longer fit.
  return {160, 48 + 88.0 * index + 44};
}

class NearbyGestures : public testing::Test {
protected:
  // Each test starts with the list already filled. A constructor cannot use ASSERT_TRUE, which
  // returns from the function, so a list that never comes is only recorded as a failure here.
  NearbyGestures() { EXPECT_TRUE(app_.waitForList()); }
  NearbyApp app_;
};

TEST_F(NearbyGestures, TappingAStopOpensItsBusStopScreenAndBackReturns) {
  const int index = indexOf(app_.nearby()->rows(), kStop);
  ASSERT_GE(index, 0);
  const std::string code = keyOf(app_.nearby()->rows()[static_cast<std::size_t>(index)]);
  // Tapped by what it shows.
  const auto bounds = app_.textBounds(code);
  ASSERT_TRUE(bounds.has_value());
  // The tap goes to the drawn code itself and not to rowPoint(), which ties the text on the stage
  // to the stop that opens.
  app_.tap({bounds->x + bounds->width / 2, bounds->y + bounds->height / 2});

  Screen* stop = app_.app().getScreen(BusStopScreen::screenClass());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(app_.activeScreen(), stop);
  // Looked at before step(0.4), because x is above 0 only while the slide is still under way.
  EXPECT_GT(stop->x(), 0) << "slides in from the right";
  ASSERT_TRUE(stop->params.DATA);
  EXPECT_EQ(testing_support::dataRow(stop->params), json({{"BS_CODE", code}}));
  ASSERT_NE(stop->params.history(), nullptr);
  EXPECT_EQ(*stop->params.history(), NearByListScreen::screenClass());
  app_.step(0.4);

  EXPECT_TRUE(app_.back());
  app_.step(0.4);
  EXPECT_TRUE(app_.nearbyActive());
}

TEST_F(NearbyGestures, TappingAStationOpensTheRailScreenAtOnce) {
  const int index = indexOf(app_.nearby()->rows(), kStation);
  ASSERT_GE(index, 0);
  app_.tap(rowPoint(index));
  Screen* rail = app_.app().getScreen(MRTScreen::screenClass());
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(app_.activeScreen(), rail);
  // With no slide the screen stands at 0 right after the tap, so no step() comes in between.
  EXPECT_EQ(rail->x(), 0) << "no transition";
  ASSERT_TRUE(rail->params.DATA);
  EXPECT_EQ(testing_support::dataRow(rail->params), json({{"STN_CODE", "NS24/NE6/CC1"}}));
  EXPECT_EQ(*rail->params.history(), NearByListScreen::screenClass());
}

TEST_F(NearbyGestures, HoldingAStopHidesTheHeaderAndBringsItsRowToTheTopUntilTheMapCloses) {
  const std::vector<Row> rows = app_.nearby()->rows();
  ASSERT_GE(rows.size(), 4u);
  // Row 3 covers 312 to 400 points; row 4 would end at 488, below the edge of the stage.
  const int index = 3;  // the last row wholly in view on a 480-point stage
  ASSERT_TRUE(stopOf(rows[3]));
  const std::string code = stopOf(rows[3])->BS_CODE;
  ASSERT_TRUE(app_.runUntil([&] { return API::instance().BUS_STOP_INFO.contains(code); }))
      << "the list asked for every stop's record";

  app_.touchBegin(1, rowPoint(index));
  app_.frame();
  app_.step(1.05);
  auto* gear = app_.findAny("settings");
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->parent()->y(), -48) << "the header is hidden while the map shows";
  // At rest scrollY is 48. Row 3 starts 264 points into the list, so bringing its top to 0 means a
  // scrollY of about -264.
  EXPECT_LT(app_.nearby()->scrollY(), 0) << "the held row was brought to the top";

  // Whatever the overlay does meanwhile, once it is closed the list takes touches again:
  // lifting the finger is a tap on the held stop.
  Maps::hideMap();
  // The held row now has its top at 0, so y 44 is its middle, and the finger lifts on the same
  // stop it went down on.
  app_.touchEnd(1, {160, 44});
  app_.frame();
  Screen* stop = app_.app().getScreen(BusStopScreen::screenClass());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(app_.activeScreen(), stop);
  EXPECT_EQ(testing_support::dataRow(stop->params), json({{"BS_CODE", code}}));
}

TEST_F(NearbyGestures, HoldingAStationDoesNothing) {
  const int index = indexOf(app_.nearby()->rows(), kStation);
  ASSERT_GE(index, 0);
  const double scrollBefore = app_.nearby()->scrollY();
  app_.touchBegin(1, rowPoint(index));
  app_.frame();
  // Longer than the 1.05 s that is enough on a stop, so a hold cut too short cannot be why nothing
  // happens.
  app_.step(1.2);
  auto* gear = app_.findAny("settings");
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->parent()->y(), 0);
  EXPECT_EQ(app_.nearby()->scrollY(), scrollBefore);
  EXPECT_TRUE(app_.nearbyActive());
}

TEST_F(NearbyGestures, SwipesLeadRoundTheRing) {
  app_.drag({300, 300}, {40, 300}, 0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(SearchScreen::screenClass()));
  app_.step(0.5);
  // Put back without a slide, so that the next drag starts from a screen at rest.
  app_.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app_.frame();
  // The sideways offset of the finished swipe must not be left over when the screen returns.
  EXPECT_EQ(app_.nearby()->scrollX(), 0);

  app_.drag({20, 300}, {280, 300}, 0.5);
  Screen* rail = app_.app().getScreen(MRTScreen::screenClass());
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(app_.activeScreen(), rail) << "no stop bookmarked: the rail screen";
  EXPECT_LT(rail->x(), 0) << "from the left";
  app_.step(0.5);

  // The same drag in the same running app now has another target, so the bookmarks are looked at
  // on each swipe and not once at the start.
  Bookmarks::instance().addBusStop("01012");
  app_.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app_.frame();
  app_.drag({20, 300}, {280, 300}, 0.5);
  EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(BookmarksScreen::screenClass()));
}

TEST_F(NearbyGestures, TheGearOpensTheSettingsWithTheWayBack) {
  auto* gear = app_.find("settings");
  ASSERT_NE(gear, nullptr);
  app_.tap(*gear);
  Screen* settings = app_.app().getScreen(SettingsScreen::screenClass());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(app_.activeScreen(), settings);
  EXPECT_EQ(*settings->params.history(), NearByListScreen::screenClass());
}

TEST_F(NearbyGestures, TappingTheHeaderScrollsToTheTop) {
  // Scrolled well down from the resting value of 48, at which the first row begins just below the
  // header.
  app_.nearby()->setScrollY(-200);
  app_.frame();
  app_.tap({120, 20});
  app_.step(0.5);
  EXPECT_EQ(app_.nearby()->scrollY(), 48);
  EXPECT_TRUE(app_.nearbyActive());
}

TEST_F(NearbyGestures, TheSwipeHintShowsUntilTheRiderFirstLeaves) {
  EXPECT_NE(app_.find("swipe hint"), nullptr);
  EXPECT_NE(app_.findText("swipe to navigate"), nullptr);
  app_.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
  app_.step(0.5);
  app_.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app_.step(0.5);
  EXPECT_EQ(app_.findAny("swipe hint"), nullptr);
}

}  // namespace
}  // namespace nearby_test
