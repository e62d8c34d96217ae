/*
 * Paints the pin pictures by testing sample points in each pixel against a head disc, a triangle
 * below it and a white centre dot. markerImage() picks the colour from the file name, and
 * drawMarker() builds a new bitmap on each call, so no state is shared.
 */
#include "sim/web_map/marker_image.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 96;
constexpr int kSamples = 4;  // per axis, for smooth edges
constexpr double kHeadX = 32, kHeadY = 30, kHeadRadius = 26, kDotRadius = 9;

bool inDisc(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The pin's body below the head: a triangle narrowing to the tip at the bottom centre.
bool inPoint(double x, double y) {
  if (y < kHeadY || y > kHeight - 1) return false;
  // The half width shrinks linearly from 22 at y = 30 to 0 at y = 95; halfway, at 62.5, it is 11.
  const double halfWidth = 22 * (kHeight - 1 - y) / (kHeight - 1 - kHeadY);
  return std::abs(x - kHeadX) <= halfWidth;
}

}  // namespace

platform::Bitmap drawMarker(unsigned colour) {
  platform::Bitmap bitmap;
  bitmap.width = kWidth;
  bitmap.height = kHeight;
  // Zero alpha throughout, so pixels without coverage can be skipped below.
  bitmap.rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      int pin = 0, dot = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875.
          const double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
          // The dot lies inside the head, so it must be tested first or its samples would count as
          // pin.
          if (inDisc(x, y, kHeadX, kHeadY, kDotRadius)) {
            ++dot;
          } else if (inDisc(x, y, kHeadX, kHeadY, kHeadRadius) || inPoint(x, y)) {
            ++pin;
          }
        }
      }
      const int covered = pin + dot;
      if (covered == 0) continue;
      // The colour of what covers most of the pixel; its coverage as alpha.
      const unsigned c = dot > pin ? 0xFFFFFFu : colour;
      std::uint8_t* out = &bitmap.rgba[(static_cast<std::size_t>(py) * kWidth + px) * 4];
      out[0] = static_cast<std::uint8_t>(c >> 16);
      out[1] = static_cast<std::uint8_t>(c >> 8);
      out[2] = static_cast<std::uint8_t>(c);
      // With 8 of 16 samples covered, 127.5 rounds to an alpha of 128.
      out[3] = static_cast<std::uint8_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return bitmap;
}

std::optional<platform::Bitmap> markerImage(std::string_view fileName) {
  if (fileName == "MARKER_START.png") return drawMarker(kStartMarkerColour);
  if (fileName == "MARKER_END.png") return drawMarker(kEndMarkerColour);
  return std::nullopt;
}

}  // namespace sim
