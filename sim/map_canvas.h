#pragma once
// A small software painter for the simulated map images: filled rectangles, anti-aliased
// discs and thick lines, and text in stb's easy bitmap font, on an RGBA bitmap.

#include <cstdint>
#include <string_view>

#include "platform/codec/bitmap.h"

namespace sim {

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class MapCanvas {
public:
  MapCanvas(int width, int height, std::uint32_t background);

  int width() const { return bitmap_.width; }
  int height() const { return bitmap_.height; }
  const platform::Bitmap& bitmap() const { return bitmap_; }
  platform::Bitmap take() { return std::move(bitmap_); }

  // Colours are 0xRRGGBB; alpha scales the coverage.
  void fillRect(double x0, double y0, double x1, double y1, std::uint32_t color, double alpha = 1);
  void fillCircle(double cx, double cy, double radius, std::uint32_t color, double alpha = 1);
  void line(double x0, double y0, double x1, double y1, double width, std::uint32_t color,
            double alpha = 1);

  // Text with its top left corner at (x, y); `size` multiplies the font's own pixels.
  // A halo of `halo` pixels in `haloColor` keeps it readable over lines and dots.
  static Rect textBounds(std::string_view text, double x, double y, int size);
  void text(std::string_view text, double x, double y, int size, std::uint32_t color, int halo = 0,
            std::uint32_t haloColor = 0xFFFFFF);

private:
  void blend(int x, int y, std::uint32_t color, double coverage);

  platform::Bitmap bitmap_;
};

}  // namespace sim
