/*
 * Draws lines with moveTo and lineTo and checks the Quad that each lineTo adds as a child: its
 * start, rounded length, thickness, angle and colour. Thickness and colour are read when a segment
 * is drawn, so changing them affects later segments only.
 */
#include "display/Line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/display/quad.h"

namespace {

namespace display = platform::display;

// The cast to a reference throws if the child is not a Quad, which fails the test instead of
// reading a wrong type.
const display::Quad& segment(const Line& line, int i) {
  return dynamic_cast<const display::Quad&>(*line.childAt(i));
}

TEST(Line, DrawsEachSegmentAsARotatedRectangleInTheCurrentColour) {
  Line line;
  line.thickness = 6;
  line.moveTo(10, 20);
  line.color = 0xD82715;
  // The next segment still starts at 13.4, not at 13: only the drawn length is rounded, so
  // rounding errors don't add up along the line.
  line.lineTo(13.4, 20);  // 3.4 points: rounded to 3
  line.color = 0x0D9544;
  line.lineTo(13.4, 60);
  line.lineTo(3.4, 50);
  ASSERT_EQ(line.numChildren(), 3);
  struct Expected {
    double x, y, width, rotation;
    std::uint32_t color;
  };
  // The last segment runs by (-10, -10), hence the angle of -135 degrees and a length of 14.14,
  // rounded to 14.
  const Expected expected[] = {
      {10, 20, 3, 0, 0xD82715},
      {13.4, 20, 40, std::numbers::pi / 2, 0x0D9544},
      {13.4, 60, std::round(std::hypot(10, 10)), -3 * std::numbers::pi / 4, 0x0D9544},
  };
  for (int i = 0; i < 3; ++i) {
    const display::Quad& quad = segment(line, i);
    EXPECT_DOUBLE_EQ(quad.x(), expected[i].x) << i;
    EXPECT_DOUBLE_EQ(quad.y(), expected[i].y) << i;
    EXPECT_DOUBLE_EQ(quad.quadWidth(), expected[i].width) << i;
    EXPECT_DOUBLE_EQ(quad.quadHeight(), 6) << i;
    // A pivot at half the thickness centres the rectangle on the line.
    EXPECT_DOUBLE_EQ(quad.pivotY(), 3) << i;
    EXPECT_NEAR(quad.rotation(), expected[i].rotation, 1e-12) << i;
    EXPECT_EQ(quad.color(), expected[i].color) << i;
  }
  EXPECT_FALSE(line.touchable());
}

TEST(Line, MoveToDrawsNothing) {
  Line line;
  line.moveTo(5, 5);
  line.moveTo(50, 5);
  line.lineTo(50, 6);
  ASSERT_EQ(line.numChildren(), 1);
  EXPECT_DOUBLE_EQ(segment(line, 0).x(), 50);
  EXPECT_DOUBLE_EQ(segment(line, 0).quadHeight(), 1) << "default thickness";
  EXPECT_EQ(segment(line, 0).color(), 0u) << "default colour";
}

}  // namespace
