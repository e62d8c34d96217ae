#pragma once
// A decoded picture in memory: 8-bit RGBA, rows top to bottom, no padding. It is what an image
// reply or an image file becomes before the display turns it into a texture, and what a
// rendered frame becomes before it is written as PNG.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/png_bounds.h"
#include "platform/codec/png_writer.h"

namespace platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  bool empty() const { return width <= 0 || height <= 0; }
  BitmapView view() const { return {width, height, rgba}; }
  std::uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
};

// Decodes a PNG within limits (see png_bounds.h); nullopt when the bytes are no PNG, or one
// larger than the limits allow. No other format is read: what comes from outside stays within
// the one decoder path that is bounded.
std::optional<Bitmap> decodeImage(std::span<const std::uint8_t> bytes,
                                  const ImageLimits& limits = {});
// The app's own picture files (and the tests' shots), with room for a full-size frame.
inline constexpr ImageLimits kImageFileLimits{8192, 8192, std::size_t{256} << 20};
std::optional<Bitmap> loadImageFile(const std::string& path);

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);
// Writes atomically enough for screenshots: false with errno set on failure.
bool writePngFile(const Bitmap& bitmap, const std::string& path);

}  // namespace platform
