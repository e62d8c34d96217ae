#pragma once
// A decoded picture in memory: 8-bit RGBA, rows top to bottom, no padding. It is what an image
// reply or an image file becomes before the display turns it into a texture, and what a
// rendered frame becomes before it is written as PNG.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
};

// Decodes PNG, JPEG and the other formats stb knows; nullopt when the bytes are no picture.
std::optional<Bitmap> decodeImage(std::span<const std::uint8_t> bytes);
std::optional<Bitmap> loadImageFile(const std::string& path);

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);
// Writes atomically enough for screenshots: false with errno set on failure.
bool writePngFile(const Bitmap& bitmap, const std::string& path);

}  // namespace platform
