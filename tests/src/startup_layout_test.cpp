/*
 * Checks the start-up arithmetic that turns a screen size in pixels into a stage size, a scale and
 * an asset folder, by calling Startup_Mobile's static functions directly, without starting an app.
 */
#include <gtest/gtest.h>

#include "Startup_Mobile.h"

namespace {

// The scale starts as width / 320, and stage sides drop their fraction: 800 / 1.5 gives 533. At
// 800 x 960 the height is 960 / 3 = 320, taken before the scale becomes 800 / 266. The folder is
// the whole part of the scale, at least 1: 599 / 320 is 1.87 and takes folder 1.
TEST(StartupLayoutTest, StageSizeScaleAndAssetFolderFromTheViewport) {
  const struct {
    int width, height;
    int stageWidth, stageHeight;
    double scale;
    int folder;
  } cases[] = {
      {480, 800, 320, 533, 1.5, 1},          // fraction kept below 600 pixels
      {720, 960, 360, 480, 2.0, 2},          // 2.25 rounds to 2
      {800, 960, 266, 320, 800.0 / 266, 3},  // 2.5 rounds up to 3, then 800 / 266
      {600, 960, 300, 480, 2.0, 2},          // exactly 600 is rounded
      {599, 960, 320, 512, 599.0 / 320, 1},  // 599 is not
      {320, 480, 320, 480, 1.0, 1},          //
      {1440, 2560, 360, 640, 4.0, 4},        // 4.5 rounds to 5: stage enlarged by 5 / 4
      {1600, 2560, 400, 640, 4.0, 4},        // 5 exactly: the same
      {1280, 800, 320, 200, 4.0, 4},         // 4 is no more than 4
      {240, 320, 320, 426, 0.75, 1},         // below 1x still takes the 1x folder
  };
  for (const auto& c : cases) {
    const auto layout = Startup_Mobile::computeLayout(c.width, c.height, c.width, c.height);
    EXPECT_EQ(layout.stageWidth, c.stageWidth) << c.width << "x" << c.height;
    EXPECT_EQ(layout.stageHeight, c.stageHeight) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(layout.assetScale, c.folder) << c.width << "x" << c.height;
    EXPECT_EQ(layout.viewportWidth, c.width);
    EXPECT_EQ(layout.viewportHeight, c.height);
  }
}

TEST(StartupLayoutTest, TheViewportIsTheSmallerOfFullScreenAndVisibleBounds) {
  const auto layout = Startup_Mobile::computeLayout(720, 1280, 720, 1184);
  EXPECT_EQ(layout.viewportWidth, 720);
  EXPECT_EQ(layout.viewportHeight, 1184);
  EXPECT_EQ(layout.stageWidth, 360);
  EXPECT_EQ(layout.stageHeight, 592);
  // Each side is compared separately: the width comes from the second pair and the height from the
  // first.
  const auto narrower = Startup_Mobile::computeLayout(800, 960, 720, 1000);
  EXPECT_EQ(narrower.viewportWidth, 720);
  EXPECT_EQ(narrower.viewportHeight, 960);
}

TEST(StartupLayoutTest, AssetFoldersFollowTheScale) {
  EXPECT_EQ(Startup_Mobile::assetFolders(1),
            (std::vector<std::string>{"assets/fonts/1x", "assets/textures/1x"}));
  EXPECT_EQ(Startup_Mobile::assetFolders(3),
            (std::vector<std::string>{"assets/fonts/3x", "assets/textures/3x"}));
}

}  // namespace
