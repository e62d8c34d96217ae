/*
 * Paints shapes onto an RGBA bitmap by working out how much of each pixel a shape covers and
 * mixing in that share of its colour through blend. Rectangles take the share from the overlap
 * with the pixel, discs and lines from the distance to its centre, and text becomes small
 * rectangles from stb's font. Drawing outside the bitmap is clipped. Each call mixes with what is
 * already there, so the order of calls decides what lies on top.
 */
#include "sim/map_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace sim {

namespace {

// x0, y0 is the top left corner and x1, y1 the bottom right, before the text size is applied.
struct FontQuad {
  float x0, y0, x1, y1;
};

// The font's quads for `text`, in font pixels from the text's top left corner.
std::vector<FontQuad> fontQuads(std::string_view text) {
  // stb reads up to a terminating zero through a non-const pointer; a string_view promises
  // neither, hence the copy.
  std::string copy(text);
  // A quad takes four vertices of 16 bytes; no glyph has more than 16 quads.
  std::vector<unsigned char> buffer(copy.size() * 16 * 64 + 64);
  int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(),
                                  static_cast<int>(buffer.size()));
  std::vector<FontQuad> out;
  out.reserve(quads);
  const float* v = reinterpret_cast<const float*>(buffer.data());
  for (int q = 0; q < quads; ++q) {
    // Sixteen bytes a vertex are four floats, so a quad spans 16 floats. Index 0 starts the first
    // vertex and index 8 the third, the opposite corner; those two are enough for an upright
    // rectangle.
    const float* quad = v + static_cast<std::ptrdiff_t>(q) * 16;  // 4 vertices of x, y, z, colour
    out.push_back({quad[0], quad[1], quad[8], quad[9]});
  }
  return out;
}

}  // namespace

MapCanvas::MapCanvas(int width, int height, std::uint32_t background) {
  bitmap_.width = width;
  bitmap_.height = height;
  // Widening the width first makes the whole product a size_t, not an int.
  bitmap_.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bitmap_.rgba.size(); i += 4) {
    bitmap_.rgba[i] = static_cast<std::uint8_t>(background >> 16);
    bitmap_.rgba[i + 1] = static_cast<std::uint8_t>(background >> 8);
    bitmap_.rgba[i + 2] = static_cast<std::uint8_t>(background);
    // Pixels start opaque and blend changes just the three colour bytes, so the image stays
    // opaque.
    bitmap_.rgba[i + 3] = 255;
  }
}

// Moves each colour byte towards the new colour by `coverage`: 255 blended with 0 at 0.25 gives
// 191.25, stored as 191. Pixels off the bitmap and shares of zero or less are ignored, which lets
// callers pass both.
void MapCanvas::blend(int x, int y, std::uint32_t color, double coverage) {
  if (x < 0 || y < 0 || x >= bitmap_.width || y >= bitmap_.height || coverage <= 0) return;
  coverage = std::min(coverage, 1.0);
  std::uint8_t* p = &bitmap_.rgba[(static_cast<std::size_t>(y) * bitmap_.width + x) * 4];
  const double src[3] = {static_cast<double>((color >> 16) & 0xFF),
                         static_cast<double>((color >> 8) & 0xFF),
                         static_cast<double>(color & 0xFF)};
  for (int c = 0; c < 3; ++c)
    p[c] = static_cast<std::uint8_t>(std::lround(p[c] + (src[c] - p[c]) * coverage));
}

void MapCanvas::fillRect(double x0, double y0, double x1, double y1, std::uint32_t color,
                         double alpha) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(bitmap_.width, static_cast<int>(std::ceil(x1)));
  int iy1 = std::min(bitmap_.height, static_cast<int>(std::ceil(y1)));
  for (int y = iy0; y < iy1; ++y) {
    double cy = std::min(y + 1.0, y1) - std::max<double>(y, y0);
    for (int x = ix0; x < ix1; ++x) {
      // The overlap of the pixel's column with the rectangle: from 2.25 to 4.5, columns 2, 3 and 4
      // get 0.75, 1 and 0.5. Times the row's overlap it is the covered area.
      double cx = std::min(x + 1.0, x1) - std::max<double>(x, x0);
      blend(x, y, color, cx * cy * alpha);
    }
  }
}

void MapCanvas::fillCircle(double cx, double cy, double radius, std::uint32_t color, double alpha) {
  int x0 = static_cast<int>(std::floor(cx - radius - 1)),
      x1 = static_cast<int>(std::ceil(cx + radius + 1));
  int y0 = static_cast<int>(std::floor(cy - radius - 1)),
      y1 = static_cast<int>(std::ceil(cy + radius + 1));
  for (int y = std::max(0, y0); y <= std::min(bitmap_.height - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(bitmap_.width - 1, x1); ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // The edge fades over one pixel around the radius: with radius 3, a distance of 2.5 gives 1,
      // 3 gives 0.5 and 3.5 gives 0.
      blend(x, y, color, std::clamp(radius + 0.5 - d, 0.0, 1.0) * alpha);
    }
}

void MapCanvas::line(double x0, double y0, double x1, double y1, double width, std::uint32_t color,
                     double alpha) {
  const double r = width / 2;
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  int rowFirst = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - r - 1)));
  int rowLast = std::min(bitmap_.height - 1, static_cast<int>(std::ceil(std::max(y0, y1) + r + 1)));
  for (int y = rowFirst; y <= rowLast; ++y) {
    double py = y + 0.5;
    // The part of the segment within reach of this row bounds the columns to visit.
    double ta = 0, tb = 1;
    // Solves for the stretch of the segment, as fractions of its length, that passes within r + 1
    // of this row. A segment from y 0 to 100 with r = 2 gives 0.475 to 0.535 in row 50. A nearly
    // level segment would divide by almost zero, so it is kept or skipped whole.
    if (std::abs(dy) > 1e-9) {
      ta = (py - r - 1 - y0) / dy;
      tb = (py + r + 1 - y0) / dy;
      if (ta > tb) std::swap(ta, tb);
      ta = std::max(ta, 0.0);
      tb = std::min(tb, 1.0);
      if (ta > tb) continue;
    } else if (std::abs(py - y0) > r + 1) {
      continue;
    }
    double xa = x0 + dx * ta, xb = x0 + dx * tb;
    int colFirst = std::max(0, static_cast<int>(std::floor(std::min(xa, xb) - r - 1)));
    int colLast =
        std::min(bitmap_.width - 1, static_cast<int>(std::ceil(std::max(xa, xb) + r + 1)));
    for (int x = colFirst; x <= colLast; ++x) {
      double px = x + 0.5;
      // The nearest point on the segment, held between its ends, which rounds the line's caps. A
      // segment of no length uses its start and paints a dot.
      double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0;
      double d = std::hypot(px - (x0 + dx * t), py - (y0 + dy * t));
      blend(x, y, color, std::clamp(r + 0.5 - d, 0.0, 1.0) * alpha);
    }
  }
}

// Excludes any halo, so a caller who draws one has to allow for it.
Rect MapCanvas::textBounds(std::string_view text, double x, double y, int size) {
  std::string copy(text);
  double w = stb_easy_font_width(copy.data());
  // Capitals and digits stand 7 font pixels high; the font's own height counts a descender.
  return {x, y, x + w * size, y + 7.0 * size};
}

void MapCanvas::text(std::string_view text, double x, double y, int size, std::uint32_t color,
                     int halo, std::uint32_t haloColor) {
  std::vector<FontQuad> quads = fontQuads(text);
  // The halos of all quads go down before the first glyph quad; drawn in turn, one quad's halo
  // would cover its neighbour's ink.
  if (halo > 0)
    for (const FontQuad& q : quads)
      fillRect(x + q.x0 * size - halo, y + q.y0 * size - halo, x + q.x1 * size + halo,
               y + q.y1 * size + halo, haloColor, 0.85);
  for (const FontQuad& q : quads)
    fillRect(x + q.x0 * size, y + q.y0 * size, x + q.x1 * size, y + q.y1 * size, color);
}

}  // namespace sim
