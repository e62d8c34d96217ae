// A drawable that changes size (a window resized) lays the stage out afresh by the start-up
// rule: the stage, the header and the rows follow the new width, and the list keeps its
// scroll position.

#include <gtest/gtest.h>

#include "Application.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "tests/src/screens/nearby_app.h"

namespace nearby_test {
namespace {

TEST(StageResize, TheStageHeaderAndRowsFollowTheNewSizeAndTheListKeepsItsPlace) {
  NearbySetup setup;
  setup.width = 480;
  setup.height = 800;
  NearbyApp app(setup);
  ASSERT_TRUE(app.waitForList());
  ASSERT_EQ(Application::STAGE_WIDTH, 320);
  ASSERT_EQ(Application::STAGE_HEIGHT, 533);
  // Scroll down by a row and a half, keeping the header shown.
  app.nearby()->setScrollY(48 - 132);
  app.step(0.1);
  const auto codeBefore = app.textBounds("08057");
  ASSERT_TRUE(codeBefore.has_value());

  // 720 x 960 pixels: a 360 x 480 stage at scale 2.
  app.frameLoop().drawableResized(720, 960);
  app.step(0.1);
  EXPECT_EQ(Application::STAGE_WIDTH, 360);
  EXPECT_EQ(Application::STAGE_HEIGHT, 480);
  EXPECT_DOUBLE_EQ(app.stage().stageWidth(), 360);
  EXPECT_DOUBLE_EQ(app.stage().stageHeight(), 480);
  EXPECT_DOUBLE_EQ(app.stage().contentScaleFactor(), 2);

  EXPECT_DOUBLE_EQ(app.nearby()->scrollY(), 48 - 132) << "the list keeps its place";
  const auto codeAfter = app.textBounds("08057");
  ASSERT_TRUE(codeAfter.has_value());
  EXPECT_DOUBLE_EQ(codeAfter->y, codeBefore->y) << "the row stands where it stood";
  EXPECT_DOUBLE_EQ(codeAfter->x, codeBefore->x);

  auto* settings = app.find("settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_DOUBLE_EQ(settings->boundsIn(nullptr).right(), 360) << "the gear at the new right end";

  auto picture = app.screenshot();
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 720);
  EXPECT_EQ(picture->height, 960);
  // The header bar reaches the new right edge, and a row's background runs under it.
  const auto at = [&](double x, double y) {
    return picture->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)) >> 8;
  };
  EXPECT_EQ(at(350, 2), 0x050505u) << "header bar";
  EXPECT_NE(at(350, 100), 0x1A1A1Au) << "a row, not the bare stage";
}

}  // namespace
}  // namespace nearby_test
