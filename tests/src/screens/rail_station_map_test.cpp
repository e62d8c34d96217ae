// The rail station screen and its map: a tapped row opens the map with that station as the
// start, the header's buttons and Back close it, and a station row of the Nearby screen
// opens the map at once and returns there when it closes.
#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "screens/NearByListScreen.h"
#include "screens/SettingsScreen.h"
#include "tests/src/screens/rail_app.h"

namespace rail_screen_test {
namespace {

int rowNamed(const std::vector<MRTScreen::Row>& rows, const std::string& name) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].STN_NAME == name) return static_cast<int>(i);
  return -1;
}

class RailMapFromList : public testing::Test {
protected:
  RailMapFromList() {
    EXPECT_TRUE(app_.waitForList());
    EXPECT_TRUE(app_.openByRing());
  }
  // Taps the row of a station, scrolled to the top first.
  void tapStation(const std::string& name) {
    const int index = rowNamed(app_.rail()->rows(), name);
    ASSERT_GE(index, 0) << name;
    app_.rail()->scrollToIndex(index);
    app_.step(0.1);
    app_.tap({160, 48 + 44});
    app_.step(0.1);
  }
  RailApp app_;
};

TEST_F(RailMapFromList, TappingAStationOpensTheMapWithItAsTheStart) {
  tapStation("Bugis");
  EXPECT_TRUE(app_.mapVisible());
  EXPECT_TRUE(app_.rail()->mapShown());
  EXPECT_TRUE(app_.settingsShows("ICON_NO"));
  EXPECT_EQ(app_.rail()->mMRTMap->start(), std::optional<std::string>("EW12/DT14"));

  // List touches are off: a swipe neither leaves nor drags the rows.
  app_.drag({300, 300}, {40, 300}, 0.4);
  app_.step(0.6);
  EXPECT_TRUE(app_.railActive());
  EXPECT_EQ(app_.rail()->scrollX(), 0);
}

TEST_F(RailMapFromList, TheCloseMarkAndTheHeaderBarShowTheListAgain) {
  for (const char* button : {"settings", "header button"}) {
    SCOPED_TRACE(button);
    tapStation("Bugis");
    ASSERT_TRUE(app_.mapVisible());
    // The bar's button is transparent, so only findAny sees it.
    auto* target = std::string(button) == "settings" ? app_.find(button) : app_.findAny(button);
    ASSERT_NE(target, nullptr);
    app_.tap(*target);
    app_.step(0.4);
    EXPECT_TRUE(app_.railActive()) << "no HISTORY: the list stays";
    EXPECT_FALSE(app_.mapVisible());
    EXPECT_TRUE(app_.settingsShows("ICON_GEAR"));
    // Touches reach the list again.
    app_.drag({300, 300}, {40, 300}, 0.4);
    app_.step(0.6);
    EXPECT_EQ(app_.activeScreen(), app_.app().getScreen(NearByListScreen::screenClass()));
    ASSERT_TRUE(app_.openByRing());
  }
}

TEST_F(RailMapFromList, TheGearOpensTheSettingsAndBackWithTheMapOpenClosesIt) {
  app_.tap(*app_.find("settings"));
  app_.step(0.5);
  Screen* settings = app_.app().getScreen(SettingsScreen::screenClass());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(app_.activeScreen(), settings);
  ASSERT_NE(settings->params.history(), nullptr);
  EXPECT_EQ(*settings->params.history(), MRTScreen::screenClass());

  ASSERT_TRUE(app_.openByRing());
  tapStation("Bugis");
  ASSERT_TRUE(app_.mapVisible());
  EXPECT_TRUE(app_.back());
  app_.step(0.2);
  EXPECT_TRUE(app_.railActive());
  EXPECT_FALSE(app_.mapVisible());
  EXPECT_TRUE(app_.settingsShows("ICON_GEAR"));
  // On the list without HISTORY, Back is the system's.
  EXPECT_FALSE(app_.back());
}

TEST(RailMapFromNearby, AStationRowOpensTheMapAtOnceAndClosingReturnsWithoutASlide) {
  RailApp app;
  ASSERT_TRUE(app.waitForList());
  const auto station = app.textBounds("Dhoby Ghaut");
  ASSERT_TRUE(station.has_value());
  app.tap({160, station->y + 10});
  ASSERT_TRUE(app.railActive());
  EXPECT_EQ(app.rail()->x(), 0) << "no slide";
  // The first visit waits for the station list, then opens the map.
  ASSERT_TRUE(app.runUntil([&] { return !app.rail()->stationList.empty(); }));
  app.step(0.1);
  EXPECT_TRUE(app.mapVisible());
  EXPECT_TRUE(app.settingsShows("ICON_NO"));
  EXPECT_EQ(app.rail()->mMRTMap->start(), std::optional<std::string>("NS24/NE6/CC1"));
  // The list lies under the map at the chosen station.
  const std::vector<MRTScreen::Row> rows = app.rail()->rows();
  const int index = rowNamed(rows, "Dhoby Ghaut");
  EXPECT_EQ(app.rail()->scrollY(), 48 - 88.0 * index);

  app.tap(*app.find("settings"));
  EXPECT_TRUE(app.nearbyActive());
  EXPECT_EQ(app.nearby()->x(), 0) << "no slide back";
  app.step(0.5);
  EXPECT_FALSE(app.rail()->params.DATA);
  EXPECT_FALSE(app.rail()->params.HISTORY);

  // A later visit by swipe shows the plain list; the second visit from Nearby opens the
  // map at once, and Back returns to Nearby.
  ASSERT_TRUE(app.openByRing());
  EXPECT_FALSE(app.mapVisible());
  app.app().setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.5);
  app.tap({160, station->y + 10});
  ASSERT_TRUE(app.railActive());
  EXPECT_TRUE(app.mapVisible());
  EXPECT_TRUE(app.back());
  EXPECT_TRUE(app.nearbyActive());
  EXPECT_FALSE(app.mapVisible());
}

}  // namespace
}  // namespace rail_screen_test
