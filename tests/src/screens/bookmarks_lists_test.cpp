// The bookmarks screen's two lists: the services bookmarked on bus stop screens with their
// stops, the stops nearest first with their distances, the pull-down that switches between
// them and is kept between visits, bookmarks changed elsewhere, stop records that come late,
// the service boxes of a stop row and the empty state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Application.h"
#include "screens/NearByListScreen.h"
#include "tests/src/screens/bookmarks_app.h"
#include "tests/support/record_rows.h"
#include "tests/support/window_sizes.h"

namespace bookmarks_test {
namespace {

// Hotel Grand Pacific, also on Victoria Street.
const std::string kGrandPacific = "01012";

struct DistanceCase {
  double metres;
  const char* shown;
};

class DistanceTexts : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTexts, AsTheRowShowsThem) {
  EXPECT_EQ(BookmarksScreen::distanceText(GetParam().metres), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(BookmarksScreen, DistanceTexts,
                         ::testing::Values(DistanceCase{0, "0m"}, DistanceCase{250, "250m"},
                                           DistanceCase{999, "999m"}, DistanceCase{1000, "1.00km"},
                                           DistanceCase{1250, "1.25km"},
                                           DistanceCase{99000, "99.00km"},
                                           DistanceCase{99001, "Far"}, DistanceCase{-1, "Far"},
                                           DistanceCase{std::nan(""), "Far"}));

TEST(BookmarksScreen, ServicesBookmarkedAtTwoStopsAreListedByNumberWithTheirStops) {
  BookmarksApp app;
  app.bookmarkThroughBusStop(kStamford, {"133", "33"});
  app.bookmarkThroughBusStop(kDhobyGhaut, {"7"});
  app.cacheStops({kStamford, kDhobyGhaut});

  BookmarksScreen& screen = app.openBookmarks();
  ASSERT_FALSE(screen.showingBusStops()) << "the services list comes first";
  ASSERT_EQ(screen.rows().size(), 3u);
  // By number, then by stop: 7 before 33 before 133, whatever the order they were added in.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"7", kDhobyGhaut}, {"33", kStamford}, {"133", kStamford}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(serviceOf(screen.rows()[i])) << i;
    const records::StopService& row = *serviceOf(screen.rows()[i]);
    EXPECT_EQ(row.SVC_NUM, expected[i].first) << i;
    EXPECT_EQ(row.BS_CODE, expected[i].second) << i;
    // The record is the service row record the bus stop screen showed, whole.
    EXPECT_TRUE(row.SVC_DIR);
    EXPECT_TRUE(row.SVC_SEQ);
    EXPECT_TRUE(row.SVC_OP);
    EXPECT_TRUE(row.SVC_BS_CODE_ST);
    EXPECT_TRUE(row.SVC_BS_CODE_END);
    const std::vector<std::string> texts = app.rowStrings(static_cast<int>(i));
    EXPECT_TRUE(BookmarksApp::has(texts, expected[i].first)) << i;
    EXPECT_TRUE(BookmarksApp::has(texts, expected[i].second)) << i;
    EXPECT_TRUE(BookmarksApp::has(texts, stopRecord(expected[i].second)["BS_NAME"])) << i;
    EXPECT_TRUE(BookmarksApp::has(texts, stopRecord(expected[i].second)["BS_ROAD"])) << i;
  }
  EXPECT_EQ(app.findText("Pull down to show bus stops...") != nullptr, true);
}

// A known position: stops nearest first, each with the distance the device has to it.
TEST(BookmarksScreen, StopsAreListedNearestFirstWithTheirDistances) {
  // 250.5 m north of Dhoby Ghaut Stn.
  const GeoPosition here = north(positionOf(kDhobyGhaut), 250.5);
  // A stop between 1250 and 1260 m away, from the database itself.
  std::string farther;
  for (const json& stop : query("SELECT BS_CODE, LATITUDE, LONGITUDE FROM BUS_STOPS")) {
    const double metres = std::trunc(haversineMetres(
        here.latitude, here.longitude, stop["LATITUDE"].get<double>(), stop["LONGITUDE"]));
    if (metres >= 1250 && metres < 1260) {
      farther = stop["BS_CODE"];
      break;
    }
  }
  ASSERT_FALSE(farther.empty());
  // Woodlands, in the north of the island.
  const std::string farthest = "46009";
  const GeoPosition far = positionOf(farthest);
  const double farthestMetres =
      std::trunc(haversineMetres(here.latitude, here.longitude, far.latitude, far.longitude));
  ASSERT_GT(farthestMetres, 1260);

  BookmarksApp app(BookmarksSetup{here});
  // Added farthest first, so only the sort can put them in order.
  for (const std::string& code : {farthest, kDhobyGhaut, farther})
    Bookmarks::instance().addBusStop(code);
  app.cacheStops({farthest, kDhobyGhaut, farther});
  BookmarksScreen& screen = app.openBookmarks();
  app.pullDown();
  ASSERT_TRUE(screen.showingBusStops());
  app.step(0.5);

  std::vector<std::string> order;
  for (const Row& row : screen.rows()) order.push_back(stopOf(row)->BS_CODE);
  EXPECT_EQ(order, (std::vector<std::string>{kDhobyGhaut, farther, farthest}));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "250m"));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(1), "1.25km"));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(2), BookmarksScreen::distanceText(farthestMetres)));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Dhoby Ghaut Stn"));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Orchard Rd"));
}

// Far from every stop (Kuala Lumpur), every distance reads "Far", still nearest first.
TEST(BookmarksScreen, StopsBeyondNinetyNineKilometresAreFar) {
  const GeoPosition here{3.1390, 101.6869};
  BookmarksApp app(BookmarksSetup{here});
  for (const std::string& code : {kStamford, kGrandPacific}) Bookmarks::instance().addBusStop(code);
  app.cacheStops({kStamford, kGrandPacific});
  BookmarksScreen& screen = app.openBookmarks();
  app.pullDown();
  ASSERT_EQ(screen.rows().size(), 2u);
  const auto metres = [&](const std::string& code) {
    const GeoPosition at = positionOf(code);
    return haversineMetres(here.latitude, here.longitude, at.latitude, at.longitude);
  };
  const std::string nearest = metres(kStamford) < metres(kGrandPacific) ? kStamford : kGrandPacific;
  ASSERT_TRUE(stopOf(screen.rows()[0]));
  EXPECT_EQ(stopOf(screen.rows()[0])->BS_CODE, nearest);
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Far"));
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(1), "Far"));
}

// Without a position, stops go by their code read as a number, without distances.
TEST(BookmarksScreen, WithoutAPositionStopsGoByCode) {
  BookmarksApp app(BookmarksSetup{std::nullopt});
  for (const std::string& code : {kDhobyGhaut, kStamford, kGrandPacific})
    Bookmarks::instance().addBusStop(code);
  app.cacheStops({kDhobyGhaut, kStamford, kGrandPacific});
  BookmarksScreen& screen = app.openBookmarks();
  app.pullDown();
  std::vector<std::string> order;
  for (const Row& row : screen.rows()) {
    order.push_back(stopOf(row)->BS_CODE);
    EXPECT_FALSE(stopOf(row)->distance);
  }
  EXPECT_EQ(order, (std::vector<std::string>{kGrandPacific, kStamford, kDhobyGhaut}));
  for (int i = 0; i < 3; ++i) {
    for (const std::string& text : app.rowStrings(i)) {
      EXPECT_EQ(text.find("km"), std::string::npos) << text;
      EXPECT_NE(text, "Far");
    }
  }
}

TEST(BookmarksScreen, ThePullDownSwitchIsKeptAfterLeavingAndComingBack) {
  BookmarksApp app;
  Bookmarks::instance().addBusStop(kDhobyGhaut);
  BookmarksScreen& screen = app.openBookmarks();
  EXPECT_FALSE(screen.showingBusStops());
  app.pullDown();
  EXPECT_TRUE(screen.showingBusStops());
  ASSERT_EQ(screen.rows().size(), 1u);
  ASSERT_TRUE(stopOf(screen.rows()[0]));
  EXPECT_EQ(stopOf(screen.rows()[0])->BS_CODE, kDhobyGhaut);
  EXPECT_NE(app.findText("Pull down to show bus routes..."), nullptr);

  // To Nearby and back round the ring: a bookmarked stop makes Nearby's right swipe lead here.
  app.drag({300, 300}, {40, 300}, 0.3);
  app.step(0.5);
  ASSERT_EQ(app.activeScreen(), app.app().getScreen(NearByListScreen::screenClass()));
  app.drag({40, 300}, {300, 300}, 0.3);
  app.step(0.5);
  ASSERT_EQ(app.activeScreen(), &screen);
  EXPECT_TRUE(screen.showingBusStops());
  EXPECT_EQ(screen.rows().size(), 1u);

  app.pullDown();
  EXPECT_FALSE(screen.showingBusStops());
  EXPECT_NE(app.findText("Pull down to show bus stops..."), nullptr);
}

// A bookmark removed on the bus stop screen opened from here is gone on return.
TEST(BookmarksScreen, BookmarksRemovedElsewhereVanishOnReturn) {
  BookmarksApp app;
  app.bookmarkThroughBusStop(kStamford, {"2", "12"});
  app.cacheStops({kStamford});
  BookmarksScreen& screen = app.openBookmarks();
  ASSERT_EQ(screen.rows().size(), 2u);
  app.pullDown();
  ASSERT_EQ(screen.rows().size(), 1u);

  app.tap(BookmarksApp::rowPoint(0));
  app.step(0.5);
  ASSERT_EQ(app.activeScreen(), app.app().getScreen(BusStopScreen::screenClass()));
  ASSERT_TRUE(app.runUntil([&] { return app.numberBox("2").has_value(); }));
  app.tap(*app.numberBox("2"));
  app.step(0.1);
  ASSERT_TRUE(app.back());
  app.step(0.5);
  ASSERT_EQ(app.activeScreen(), &screen);
  // One service is left at the stop, so the stop stays.
  ASSERT_EQ(screen.rows().size(), 1u);
  app.pullDown();
  ASSERT_EQ(screen.rows().size(), 1u);
  ASSERT_TRUE(serviceOf(screen.rows()[0]));
  EXPECT_EQ(serviceOf(screen.rows()[0])->SVC_NUM, "12");

  // The last one goes, and the stop with it.
  app.bookmarkThroughBusStop(kStamford, {"12"});
  app.app().setScreen(BookmarksScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_LEFT);
  app.step(0.5);
  EXPECT_TRUE(screen.rows().empty());
  EXPECT_NE(app.findText(BookmarksScreen::NO_SERVICES), nullptr);
  app.pullDown();
  EXPECT_TRUE(screen.rows().empty());
  EXPECT_NE(app.findText(BookmarksScreen::NO_STOPS), nullptr);
}

TEST(BookmarksScreen, AnEmptyStoreShowsTheEmptyStateInBothLists) {
  BookmarksApp app;
  BookmarksScreen& screen = app.openBookmarks();
  EXPECT_TRUE(screen.rows().empty());
  EXPECT_NE(app.findText(BookmarksScreen::NO_SERVICES), nullptr);
  EXPECT_NE(app.findText(BookmarksScreen::HOW_TO_BOOKMARK), nullptr);
  EXPECT_EQ(app.findText(BookmarksScreen::NO_STOPS), nullptr);
  app.pullDown();
  EXPECT_TRUE(screen.showingBusStops());
  EXPECT_NE(app.findText(BookmarksScreen::NO_STOPS), nullptr);
  EXPECT_EQ(app.findText(BookmarksScreen::NO_SERVICES), nullptr);

  // With a bookmark the empty state goes.
  Bookmarks::instance().addBusStop(kStamford);
  app.pullDown();
  app.pullDown();
  EXPECT_EQ(screen.rows().size(), 1u);
  EXPECT_EQ(app.findText(BookmarksScreen::NO_STOPS), nullptr);
  EXPECT_EQ(app.findText(BookmarksScreen::HOW_TO_BOOKMARK), nullptr);
}

// A stop whose record is not cached when the list is built shows its code alone; the name
// comes with the record, the distance with the next rebuild.
TEST(BookmarksScreen, AStopRecordThatComesLateShowsAtTheNextRedrawItsDistanceAtTheNextRebuild) {
  const GeoPosition here = north(positionOf(kDhobyGhaut), 250.5);
  BookmarksApp app(BookmarksSetup{here});
  Bookmarks::instance().addBusStop(kDhobyGhaut);
  app.cacheStops({kDhobyGhaut});
  BookmarksScreen& screen = app.openBookmarks();
  app.pullDown();
  app.pullDown();
  API::instance().purgeBusStopInfo(kDhobyGhaut);
  app.pullDown();  // the stops list, built without the record
  ASSERT_TRUE(screen.showingBusStops());
  ASSERT_EQ(screen.rows().size(), 1u);
  ASSERT_TRUE(stopOf(screen.rows()[0]));
  EXPECT_FALSE(stopOf(screen.rows()[0])->distance);

  ASSERT_TRUE(app.runUntil([] { return API::instance().BUS_STOP_INFO.contains("08057"); }));
  app.step(0.2);
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "Dhoby Ghaut Stn"));
  EXPECT_FALSE(BookmarksApp::has(app.rowStrings(0), "250m"));

  app.pullDown();
  app.pullDown();
  EXPECT_TRUE(BookmarksApp::has(app.rowStrings(0), "250m"));
}

// A stop row's service boxes: one per service however many directions, whole boxes only.
TEST(BookmarksScreen, ServiceBoxesOfAStopRowStopBeforeTheRightEdge) {
  BookmarksApp app;
  Bookmarks::instance().addBusStop(kDhobyGhaut);
  Bookmarks::instance().addBusStop(kStamford);
  app.cacheStops({kDhobyGhaut, kStamford});
  BookmarksScreen& screen = app.openBookmarks();
  app.pullDown();
  ASSERT_TRUE(app.runUntil([] {
    return API::GetBusRoutesAtBusStop("08057").has_value() &&
           API::GetBusRoutesAtBusStop("01129").has_value();
  }));
  app.step(0.2);
  const double width = Application::STAGE_WIDTH;
  for (int i = 0; i < 2; ++i) {
    const std::string code = stopOf(screen.rows()[static_cast<std::size_t>(i)])->BS_CODE;
    std::vector<std::string> distinct;
    const json services =
        testing_support::rowsOf(API::GetBusRoutesAtBusStop(code).value_or(API::StopServices()));
    for (const json& service : services) {
      if (distinct.empty() || distinct.back() != service["SVC_NUM"])
        distinct.push_back(service["SVC_NUM"]);
    }
    std::vector<std::string> boxes;
    const double rowTop = 48 + 88.0 * i;
    for (const auto& shown : app.rowTexts(i)) {
      const double middle = shown.bounds.y + shown.bounds.height / 2;
      if (middle < rowTop + 64 || middle > rowTop + 82) continue;
      EXPECT_LE(shown.bounds.right(), width) << shown.text;
      boxes.push_back(shown.text);
    }
    // Boxes start at x 1, 32 apart, and each must end within the row.
    const std::size_t fit = static_cast<std::size_t>((width - 31) / 32) + 1;
    const std::size_t expected = std::min(distinct.size(), fit);
    ASSERT_EQ(boxes.size(), expected) << code;
    EXPECT_TRUE(std::equal(boxes.begin(), boxes.end(), distinct.begin())) << code;
  }
}

using testing_support::kWindows;
using testing_support::WindowCase;

class BookmarksHeader : public testing::TestWithParam<WindowCase> {};

TEST_P(BookmarksHeader, NamesTheListShownUnderTheTitle) {
  BookmarksSetup setup;
  setup.width = GetParam().width;
  setup.height = GetParam().height;
  BookmarksApp app(setup);
  app.app().setScreen(BookmarksScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.5);
  for (const std::string_view name :
       {BookmarksScreen::SERVICES_LIST_NAME, BookmarksScreen::STOPS_LIST_NAME}) {
    SCOPED_TRACE(std::string(name));
    const auto title = app.textBounds("Bookmarks");
    const auto subtitle = app.textBounds(name);
    ASSERT_TRUE(title.has_value());
    ASSERT_TRUE(subtitle.has_value()) << "the header names the list";
    EXPECT_LE(title->y + title->height, subtitle->y) << "below the title, not over it";
    EXPECT_GE(subtitle->y, 0);
    EXPECT_LE(subtitle->y + subtitle->height, 48) << "inside the header";
    EXPECT_LE(subtitle->x + subtitle->width, Application::STAGE_WIDTH - 30) << "clear of the gear";
    // A pull-down switches to the other list, and the header follows.
    app.drag({160, 20}, {160, 170}, 0.8);
    app.step(0.8);
  }
  EXPECT_NE(app.textBounds(BookmarksScreen::SERVICES_LIST_NAME), std::nullopt) << "back again";
}

INSTANTIATE_TEST_SUITE_P(Windows, BookmarksHeader, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

}  // namespace
}  // namespace bookmarks_test
