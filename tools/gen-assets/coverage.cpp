/*
 * Combines coverage planes pixel by pixel and fills rectangles, both cut to the plane's edges.
 */
#include "coverage.h"

#include <algorithm>

namespace gen_assets {

void Coverage::paste(const Coverage& source, int x, int y) {
  for (int sy = 0; sy < source.height; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height) continue;
    for (int sx = 0; sx < source.width; ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= width) continue;
      // Taking the larger value keeps a source's empty margin from erasing ink already there: 0
      // over 200 stays 200.
      at(tx, ty) = std::max(at(tx, ty), source.at(sx, sy));
    }
  }
}

void Coverage::fill(int x, int y, int w, int h) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  // The ends are exclusive: x = -2 with w = 5 fills columns 0 to 2.
  const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
  for (int ty = y0; ty < y1; ++ty) {
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(ty) * width + x0,
              values.begin() + static_cast<std::ptrdiff_t>(ty) * width + x1, std::uint8_t{255});
  }
}

}  // namespace gen_assets
