#pragma once
// An 8-bit coverage plane: how much of each pixel a shape covers, rows top to bottom. Glyphs
// and icons are rasterised into these and then pasted into a page or an atlas.

#include <cstdint>
#include <vector>

namespace gen_assets {

struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> values;  // width * height

  Coverage() = default;
  Coverage(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * h, 0) {}

  std::uint8_t at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t& at(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }

  // Copies `source` with its top-left corner at (x, y), keeping the larger coverage where the
  // two overlap; the parts outside this plane are dropped.
  void paste(const Coverage& source, int x, int y);
  // Sets every pixel of the rectangle to full coverage (clipped to the plane).
  void fill(int x, int y, int w, int h);
};

}  // namespace gen_assets
