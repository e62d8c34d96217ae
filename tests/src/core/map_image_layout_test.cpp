// The static map image's fit and its pull-back over the map, on a 320 x 480 stage: the map
// is the clip (0, 88, 320, 392) and its visible height above the footer band is 342.

#include "core/MapImageLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/codec/bitmap.h"
#include "platform/display/geometry.h"
#include "platform/display/image.h"
#include "platform/display/texture.h"

namespace {

namespace display = platform::display;

std::shared_ptr<display::Image> imageOf(int width, int height) {
  platform::Bitmap pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0xFF);
  return std::make_shared<display::Image>(display::Texture::fromBitmap(std::move(pixels)));
}

TEST(MapImageLayoutTest, TheMapIsTheStageBelowTheTopRow) {
  const MapImageLayout layout(320, 480);
  EXPECT_EQ(layout.clip(), (display::Rectangle{0, 88, 320, 392}));
  EXPECT_DOUBLE_EQ(layout.visibleHeight(), 342);
}

TEST(MapImageLayoutTest, TheImageIsAskedInTheMapsProportionsWithinTheServicesLimit) {
  struct Case {
    double stageWidth, stageHeight;
    int width, height;
  } cases[] = {
      {320, 480, 320, 392},   // the clip itself
      {320, 533, 320, 445},   // 480 x 800 pixels
      {360, 640, 360, 552},   // 1440 x 2560 pixels
      {320, 1000, 224, 640},  // taller than the limit: both sides smaller in proportion
      {800, 400, 640, 249},   // wider than the limit
      {320, 180, 320, 92},    // a landscape window's stage
      {320, 88, 320, 1},      // no map left: still a size the service takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stageWidth) + "x" + std::to_string(c.stageHeight));
    const MapImageLayout::RequestSize size =
        MapImageLayout(c.stageWidth, c.stageHeight).requestSize();
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(MapImageLayoutTest, FitCoversTheWidthAndTheClipDownToTheStagesBottom) {
  struct Case {
    int width, height;  // the texture
    double scale, x, y;
  } cases[] = {
      {640, 640, 1, -160, -80},     // larger: centred as it is
      {200, 800, 1.6, 0, -400},     // narrow: widened to the stage
      {800, 200, 1.96, -624, 88},   // low: raised to the clip's height, at the top
      {100, 100, 3.92, -36, 88},    // small: the height's scale replaces the width's
      {320, 500, 1, 0, -10},        // centred, no gap
      {320, 400, 1, 0, 80},         // centred it would leave a gap at the bottom
      {320, 350, 1.12, -19.2, 88},  // lower than the clip: no band under the strip
  };
  const MapImageLayout layout(320, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto image = imageOf(c.width, c.height);
    image->setPivot(5, 7);
    image->setScale(2.5);
    layout.fit(*image);
    EXPECT_DOUBLE_EQ(image->pivotX(), 0);
    EXPECT_DOUBLE_EQ(image->pivotY(), 0);
    EXPECT_NEAR(image->scaleX(), c.scale, 1e-12);
    EXPECT_NEAR(image->scaleY(), c.scale, 1e-12);
    EXPECT_NEAR(image->x(), c.x, 1e-9);
    EXPECT_NEAR(image->y(), c.y, 1e-9);
  }
}

TEST(MapImageLayoutTest, CoverClipPullsTheImageBackOverTheMap) {
  struct Case {
    const char* what;
    int width, height;
    double pivotX, pivotY, scale;
    double x, y;
    double expectedX, expectedY;
  } cases[] = {
      {"gap at the left and the top", 640, 640, 0, 0, 1, 40, 100, 0, 88},
      {"gap at the right and the bottom", 640, 640, 0, 0, 1, -400, -300, -320, -160},
      {"within the bounds", 640, 640, 0, 0, 1, -100, -50, -100, -50},
      {"pivot and scale count", 640, 640, 320, 320, 2, 1000, 0, 640, 0},
      {"lower than the clip: at its top", 320, 200, 0, 0, 1, 50, 300, 0, 88},
  };
  const MapImageLayout layout(320, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = imageOf(c.width, c.height);
    image->setPivot(c.pivotX, c.pivotY);
    image->setScale(c.scale);
    image->setPosition(c.x, c.y);
    layout.coverClip(*image);
    EXPECT_DOUBLE_EQ(image->x(), c.expectedX);
    EXPECT_DOUBLE_EQ(image->y(), c.expectedY);
  }
}

}  // namespace
