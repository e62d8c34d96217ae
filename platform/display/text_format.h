#pragma once
// How a text is set in its box: size, colour, alignment, wrapping and shrinking.

#include <cstdint>

namespace platform::display {

enum class HAlign { kLeft, kCenter, kRight };
// kCenterCaps centres the band from the capitals' top to the baseline rather than the line
// box: a label looks centred in the box it names.
enum class VAlign { kTop, kCenter, kBottom, kCenterCaps };

struct TextFormat {
  double size = 0;  // points; 0 or less: the font's own size
  std::uint32_t color = 0xFFFFFF;
  HAlign hAlign = HAlign::kCenter;
  VAlign vAlign = VAlign::kCenter;
  bool kerning = true;
  // Breaks lines at spaces (or, for a word wider than the box, inside it) to fit the width.
  bool wordWrap = true;
  // Shrink to fit: lowers the size a point at a time until the text fits the box (a text
  // without word wrap, one line, until it fits the box's width).
  bool autoScale = false;
  // A line wider than the box ends in "…" where it still fits (after shrinking, if any).
  bool ellipsis = false;
};

}  // namespace platform::display
