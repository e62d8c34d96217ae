#pragma once
// A polyline drawn as thin rectangles, one per segment, each in the colour that was current
// when it was drawn; not touchable.

#include <cstdint>

#include "platform/display/sprite.h"

class Line : public platform::display::Sprite {
public:
  Line();

  double thickness = 1;     // points
  std::uint32_t color = 0;  // of the next segment

  // Moves the pen without drawing.
  void moveTo(double x, double y);
  // A segment from the pen to (x, y), as wide as the distance rounded to a whole point and
  // centred on the pen's path across its thickness; the pen then stands at (x, y).
  void lineTo(double x, double y);

private:
  double penX_ = 0;
  double penY_ = 0;
};
