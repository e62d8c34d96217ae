#pragma once
// Which glyph of the icon font stands for each texture name the screens ask for, and the size
// it has on the stage when drawn at its natural size.

#include <span>
#include <string_view>

namespace gen_assets {

struct IconEntry {
  std::string_view name;   // texture name, as the screens ask for it
  std::string_view glyph;  // glyph name in the icon font's index
  int points;              // width and height of the square region, in stage points
};

std::span<const IconEntry> iconTable();

// The plain white square every rectangle, bar and hit area is stretched from.
inline constexpr std::string_view kQuadName = "QUAD";
inline constexpr int kQuadPoints = 8;

}  // namespace gen_assets
