// Panning and pinching the static map: the zoom stays between the size that covers the map
// and three times the texture, and a released image always covers the map's clip.

#include <gtest/gtest.h>

#include <string>

#include "Application.h"
#include "core/Maps.h"
#include "tests/src/core/map_host.h"

namespace maps_test {
namespace {

struct Screen {
  int width, height;      // device pixels
  const char* scaleText;  // the scale the image is asked at
  const char* sizeText;   // the size it is asked at: the map's
  double fitScale;        // the image's scale when it is shown
  double coverScale;      // the least scale a pinch leaves it at
};

// The map is the stage's width by its height less the top row, down to the stage's bottom
// under the strip: 392, 445 and 552 points. The image is asked at that size, so its texture
// measures the map up to content scale 2 (asked at that scale) and half of it at scale 4
// (asked at 2); at 1.5 the 667.5 pixels are rounded up to 668.
const Screen kScreens[] = {
    {320, 480, "1", "320x392", 1, 1},
    {480, 800, "1.5", "320x445", 1, 1},
    {1280, 2560, "2", "320x552", 2, 2},
};

std::string describe(const Screen& screen) {
  return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

// The image covers the stage's width and the map from the top of the clip (y 88) down to
// the stage's bottom, under the strip's footer band too.
void expectCoversMap(const display::Image& image, const std::string& context) {
  const display::Rectangle bounds = image.boundsIn(nullptr);
  constexpr double kSlack = 1e-9;
  EXPECT_LE(bounds.x, kSlack) << context;
  EXPECT_GE(bounds.x + bounds.width, Application::STAGE_WIDTH - kSlack) << context;
  EXPECT_LE(bounds.y, 88 + kSlack) << context;
  EXPECT_GE(bounds.y + bounds.height, Application::STAGE_HEIGHT - kSlack) << context;
}

TEST(MapsGestureTest, PinchStopsAtThreeTimesAndReturnsToTheCoveringSize) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(describe(screen));
    MapApp app(screen.width, screen.height);
    app.show({kHotelGrandPacific});
    app.holdRow(0);
    ASSERT_TRUE(app.waitForImage());
    ASSERT_EQ(app.mapQueries(), std::vector<std::string>{MapApp::query(
                                    kHotelGrandPacific, screen.scaleText, screen.sizeText)});
    display::Image& image = *app.mapImage();
    EXPECT_DOUBLE_EQ(image.scaleX(), screen.fitScale) << "fit when shown";
    const Point centre{160, 300};

    app.pinch(centre, 40, 300);
    EXPECT_DOUBLE_EQ(image.scaleX(), 3) << "pinched out far";
    EXPECT_DOUBLE_EQ(image.scaleY(), 3);
    expectCoversMap(image, "after pinching out");

    app.pinch(centre, 300, 20);
    EXPECT_DOUBLE_EQ(image.scaleX(), screen.coverScale) << "pinched in far";
    EXPECT_DOUBLE_EQ(image.scaleY(), screen.coverScale);
    expectCoversMap(image, "after pinching in");
  }
}

TEST(MapsGestureTest, APinchZoomsAboutThePointBetweenTheFingers) {
  MapApp app;
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  display::Image& image = *app.mapImage();
  const Point centre{160, 300};
  const Point before = image.globalToLocal(centre);
  app.pinch(centre, 100, 150);
  EXPECT_NEAR(image.scaleX(), 1.5, 1e-9);
  const Point after = image.globalToLocal(centre);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
}

TEST(MapsGestureTest, ADraggedImageSnapsBackToCoverTheClip) {
  MapApp app;  // 320 x 533 points: the clip is 320 x 445 from y 88, and so is the image
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  display::Image& image = *app.mapImage();
  ASSERT_NEAR(image.boundsIn(nullptr).x, 0, 1e-9);
  ASSERT_NEAR(image.boundsIn(nullptr).right(), 320, 1e-9);
  // Zoomed in to twice its size, so that there is room to pan.
  app.pinch({160, 300}, 100, 200);
  ASSERT_NEAR(image.scaleX(), 2, 1e-9);
  const auto bounds = [&] { return image.boundsIn(nullptr); };
  ASSERT_LT(bounds().x, -20);
  ASSERT_GT(bounds().right(), 340);
  ASSERT_LT(bounds().y, 68);
  ASSERT_GT(bounds().bottom(), 553);

  // Within the bounds the image stays where it was let go.
  const display::Rectangle before = bounds();
  app.drag({200, 300}, {180, 290});
  EXPECT_NEAR(bounds().x, before.x - 20, 1e-9);
  EXPECT_NEAR(bounds().y, before.y - 10, 1e-9);

  // Dragged right and up past its edges: a gap at the left and at the bottom.
  app.drag({100, 400}, {300, 100});
  EXPECT_NEAR(bounds().x, 0, 1e-9) << "its left edge back at the stage's";
  EXPECT_NEAR(bounds().bottom(), 533, 1e-9) << "its bottom edge back at the stage's";

  // Dragged left and down past the other edges (twice: the zoomed image is tall).
  app.drag({160, 100}, {160, 500});
  app.drag({310, 100}, {-20, 520});
  EXPECT_NEAR(bounds().right(), 320, 1e-9);
  EXPECT_NEAR(bounds().y, 88, 1e-9);
  expectCoversMap(image, "after the drags");

  // The pulled-back image is where the touches see it: a pan still moves it point for point.
  const display::Rectangle pulled = bounds();
  app.drag({160, 300}, {170, 280});
  EXPECT_NEAR(bounds().x, pulled.x + 10, 1e-9);
  EXPECT_NEAR(bounds().y, pulled.y - 20, 1e-9);
}

}  // namespace
}  // namespace maps_test
