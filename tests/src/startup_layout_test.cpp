#include <gtest/gtest.h>

#include "Startup_Mobile.h"

namespace {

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
    // A window taller than wide is one pane, the whole stage.
    EXPECT_EQ(layout.panes, 1) << c.width << "x" << c.height;
    EXPECT_EQ(layout.paneWidth, layout.stageWidth) << c.width << "x" << c.height;
  }
}

// Wider than tall: the scale comes from the height, the stage is at least 320 points high
// (the 1x assets allowing), and two panes of half the stage stand side by side where each is
// at least 266 points wide.
TEST(StartupLayoutTest, AWindowWiderThanTallTakesItsScaleFromItsHeight) {
  const struct {
    int width, height;
    int stageWidth, stageHeight;
    double scale;
    int folder;
    int panes, paneWidth;
  } cases[] = {
      {800, 480, 533, 320, 1.5, 1, 2, 266},          // the fraction kept below 600 pixels high
      {1000, 400, 800, 320, 1.25, 1, 2, 400},        //
      {1280, 720, 640, 360, 2.0, 2, 2, 320},         // 2.25 rounded down: never below 320 high
      {1280, 800, 640, 400, 2.0, 2, 2, 320},         // 2.5 too
      {1920, 1080, 640, 360, 3.0, 3, 2, 320},        //
      {2560, 1440, 640, 360, 4.0, 4, 2, 320},        //
      {3840, 2160, 960, 540, 4.0, 4, 2, 480},        // above 4: the stage grows instead
      {600, 500, 384, 320, 500.0 / 320, 1, 1, 384},  // no room for two panes
      {640, 300, 640, 300, 1.0, 1, 2, 320},          // never below the 1x assets
  };
  for (const auto& c : cases) {
    const auto layout = Startup_Mobile::computeLayout(c.width, c.height, c.width, c.height);
    EXPECT_EQ(layout.stageWidth, c.stageWidth) << c.width << "x" << c.height;
    EXPECT_EQ(layout.stageHeight, c.stageHeight) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(layout.assetScale, c.folder) << c.width << "x" << c.height;
    EXPECT_EQ(layout.panes, c.panes) << c.width << "x" << c.height;
    EXPECT_EQ(layout.paneWidth, c.paneWidth) << c.width << "x" << c.height;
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
