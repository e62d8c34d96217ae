/*
 * Draws a hollow double frame from eight coloured quads, created once as children by the
 * constructor; later calls only move and resize them.
 */
#include "screens/FocusRing.h"

#include <algorithm>

#include "platform/display/quad.h"

namespace display = platform::display;

FocusRing::FocusRing() : outer_(makeBars(*this, COLOR)), inner_(makeBars(*this, INNER_COLOR)) {
  setTouchable(false);
}

FocusRing::Bars FocusRing::makeBars(display::Sprite& into, std::uint32_t color) {
  Bars bars;
  for (auto& bar : bars) {
    bar = std::make_shared<display::Quad>(0, 0, color);
    into.addChild(bar);
  }
  return bars;
}

void FocusRing::frame(const display::Rectangle& box) {
  // An unchanged box returns here, so repeated calls touch no quads.
  if (box == box_) return;
  box_ = box;
  const display::Rectangle outer{box.x + INSET, box.y + INSET, std::max(0.0, box.width - 2 * INSET),
                                 std::max(0.0, box.height - 2 * INSET)};
  place(outer_, outer, THICKNESS);
  // The inner ring starts where the outer bars end: a 100 by 40 box at 0,0 gives 98 by 38 at 1,1,
  // then 92 by 32 at 4,4.
  const display::Rectangle inner{outer.x + THICKNESS, outer.y + THICKNESS,
                                 std::max(0.0, outer.width - 2 * THICKNESS),
                                 std::max(0.0, outer.height - 2 * THICKNESS)};
  place(inner_, inner, INNER_THICKNESS);
}

void FocusRing::place(Bars& bars, const display::Rectangle& box, double thickness) {
  // Capped at half the box so opposite bars meet instead of crossing: thickness 3 in a box 50 wide
  // and 4 high becomes 2, leaving side bars of height 0.
  const double t = std::min({thickness, box.width / 2, box.height / 2});
  const double side = std::max(0.0, box.height - 2 * t);
  const std::array<display::Rectangle, 4> edges{{
      {box.x, box.y, box.width, t},
      {box.x, box.bottom() - t, box.width, t},
      {box.x, box.y + t, t, side},
      {box.right() - t, box.y + t, t, side},
  }};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    bars[i]->setPosition(edges[i].x, edges[i].y);
    bars[i]->setQuadSize(edges[i].width, edges[i].height);
  }
}
