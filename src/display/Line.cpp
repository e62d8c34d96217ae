/*
 * Builds each segment as a flat quad at the pen and turns it about the middle of its left edge
 * towards the target.
 */
#include "display/Line.h"

#include <cmath>
#include <memory>

#include "platform/display/quad.h"

namespace display = platform::display;

Line::Line() {
  setTouchable(false);
}

void Line::moveTo(double x, double y) {
  penX_ = x;
  penY_ = y;
}

void Line::lineTo(double x, double y) {
  const double dx = x - penX_;
  const double dy = y - penY_;
  auto segment = std::make_shared<display::Quad>(std::round(std::hypot(dx, dy)), thickness, color);
  segment->setPivotY(thickness / 2);
  segment->setPosition(penX_, penY_);
  // From (0, 0) to (3, 4) the quad is 5 long and turned about 53 degrees.
  segment->setRotation(std::atan2(dy, dx));
  segment->setTouchable(false);
  addChild(segment);
  moveTo(x, y);
}
