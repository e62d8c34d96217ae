#pragma once
// The keyboard focus ring: an amber frame with a thin black one inside it, drawn just inside
// the focused row or button, so that it is never cut by the stage's edges, leaves the texts
// inside readable, and shows on the amber and red boxes of the rows as well as on their dark
// backgrounds. It takes no touches.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/geometry.h"
#include "platform/display/sprite.h"

namespace platform::display {
class Quad;
}

class FocusRing : public platform::display::Sprite {
public:
  // Amber: above 7:1 against the rows' backgrounds and the header's black.
  static constexpr std::uint32_t COLOR = 0xFFB300;
  static constexpr double THICKNESS = 3;
  // The inner frame, for boxes of a colour near the amber.
  static constexpr std::uint32_t INNER_COLOR = 0x000000;
  static constexpr double INNER_THICKNESS = 1;
  // Between the box's edge and the ring, so that neighbours' edges stay apart from it.
  static constexpr double INSET = 1;

  FocusRing();

  // Frames `box` (in the parent's space).
  void frame(const platform::display::Rectangle& box);
  // The box last framed.
  const platform::display::Rectangle& box() const { return box_; }

private:
  using Bars = std::array<std::shared_ptr<platform::display::Quad>, 4>;
  static Bars makeBars(platform::display::Sprite& into, std::uint32_t color);
  // Top, bottom, left and right bars of a frame `thickness` thick just inside `box`.
  static void place(Bars& bars, const platform::display::Rectangle& box, double thickness);

  Bars outer_;
  Bars inner_;
  platform::display::Rectangle box_;
};
