/*
 * Checks the PNG writer by encoding generated RGBA pictures, decoding the result with the
 * platform's image decoder and comparing size and bytes. The generated picture depends on nothing
 * but its size, so a failure repeats. A second test hands over views the writer must turn down,
 * where an empty vector is the refusal.
 */
#include "platform/codec/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/bitmap.h"

namespace {

// A picture that makes every row filter win somewhere: flat runs, ramps both ways, noise,
// and transparency.
std::vector<std::uint8_t> pattern(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t noise = 2166136261u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The product is taken before the xor, and unsigned arithmetic wraps, so the sequence is the
      // same on each run.
      noise = noise * 16777619u ^ static_cast<std::uint32_t>(x + y);
      // Blocks of 7 by 5 pixels step through the cases: x = 8, y = 0 gives 1 + 0, x = 8, y = 5
      // gives 1 + 1.
      switch ((x / 7 + y / 5) % 4) {
        case 0:
          p[0] = 0x27, p[1] = 0x27, p[2] = 0x27, p[3] = 0xFF;
          break;
        case 1:
          p[0] = static_cast<std::uint8_t>(x * 3), p[1] = static_cast<std::uint8_t>(y), p[2] = 9,
          p[3] = 0xFF;
          break;
        case 2:
          // The casts wrap modulo 256: at x = 24 the alpha is 264, stored as 8.
          p[0] = static_cast<std::uint8_t>(255 - y * 2), p[1] = static_cast<std::uint8_t>(x + y),
          p[2] = static_cast<std::uint8_t>(x * y), p[3] = static_cast<std::uint8_t>(x * 11);
          break;
        default:
          p[0] = static_cast<std::uint8_t>(noise), p[1] = static_cast<std::uint8_t>(noise >> 8),
          p[2] = static_cast<std::uint8_t>(noise >> 16),
          p[3] = static_cast<std::uint8_t>(noise >> 24);
          break;
      }
    }
  }
  return rgba;
}

TEST(PngWriter, EveryPixelSurvivesTheRoundTrip) {
  struct Size {
    int width, height;
  };
  // One pixel, one row, one column, odd sizes, and a frame large enough to need many
  // rounds of the compressor's output.
  for (const Size size :
       {Size{1, 1}, Size{257, 1}, Size{1, 300}, Size{3, 2}, Size{31, 17}, Size{480, 800}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const std::vector<std::uint8_t> rgba = pattern(size.width, size.height);
    const std::vector<std::uint8_t> png = platform::writePng({size.width, size.height, rgba});
    ASSERT_FALSE(png.empty());
    const auto decoded = platform::decodeImage(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, size.width);
    EXPECT_EQ(decoded->height, size.height);
    EXPECT_TRUE(decoded->rgba == rgba);
  }
}

TEST(PngWriter, AViewOfNoPixelsOrTooFewBytesWritesNothing) {
  // A 4 by 4 picture needs 64 bytes and this holds 63.
  const std::vector<std::uint8_t> rgba(4 * 4 * 4 - 1);
  EXPECT_TRUE(platform::writePng({4, 4, rgba}).empty()) << "one byte short";
  EXPECT_TRUE(platform::writePng({0, 4, rgba}).empty());
  EXPECT_TRUE(platform::writePng({4, -1, rgba}).empty());
}

}  // namespace
