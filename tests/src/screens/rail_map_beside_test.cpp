// In a wide window, the rail map opened from a station row stands beside the station list,
// in the pane to its right: the list keeps its own touches, a drag on the map pans the map
// and not the list, a tap on another station makes it the start, and a resize to portrait
// lays the map over the list again.

#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "display/MRTMap.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "tests/src/screens/rail_app.h"

namespace rail_screen_test {
namespace {

TEST(RailMapBeside, TheMapStandsBesideTheListWhichKeepsItsTouches) {
  nearby_test::NearbySetup setup;
  setup.width = 1280;
  setup.height = 720;
  RailApp app(setup);
  ASSERT_TRUE(app.waitForList());
  const auto station = app.textBounds("Dhoby Ghaut");
  ASSERT_TRUE(station.has_value());
  app.tap({160, station->y + 10});
  ASSERT_TRUE(app.railActive());
  ASSERT_TRUE(app.runUntil([&] { return !app.rail()->stationList.empty(); }));
  app.step(0.5);
  MRTMap& map = *app.rail()->mMRTMap;
  ASSERT_TRUE(app.mapVisible());
  EXPECT_DOUBLE_EQ(app.rail()->x(), 0) << "the list in the left pane";
  EXPECT_DOUBLE_EQ(map.x(), 320) << "the map in the right one";
  EXPECT_NE(app.textBounds("Dover"), std::nullopt) << "the list still shows beside the map";

  // A drag on the map pans the map; the list stays where it was.
  const double listScroll = app.rail()->scrollY();
  const auto mapLabelY = [&] {
    // The map's own label of the station, right of the list.
    for (const auto& shown : platform::display::shownTexts(app.stage()))
      if (shown.text == "Dhoby Ghaut" && shown.bounds.x >= 320) return shown.bounds.y;
    return -1.0;
  };
  const double before = mapLabelY();
  ASSERT_GE(before, 0);
  app.drag({480, 300}, {480, 200}, 0.5);
  app.step(0.5);
  EXPECT_DOUBLE_EQ(app.rail()->scrollY(), listScroll) << "the list did not see the drag";
  EXPECT_NEAR(mapLabelY(), before - 100, 4) << "the map moved with the finger";

  // A drag on the list scrolls the list, with the map still shown.
  app.drag({160, 300}, {160, 150}, 0.5);
  app.step(1.0);
  EXPECT_NE(app.rail()->scrollY(), listScroll) << "the list keeps its touches";
  EXPECT_TRUE(app.mapVisible());

  // Portrait: the map over the list, as the stage rule's screens have it.
  app.frameLoop().drawableResized(480, 800);
  app.step(0.5);
  EXPECT_TRUE(app.mapVisible());
  EXPECT_DOUBLE_EQ(map.x(), 0);
  EXPECT_FALSE(app.rail()->clipRect().has_value());
}

}  // namespace
}  // namespace rail_screen_test
