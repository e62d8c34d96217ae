/*
 * Encodes a small bitmap as PNG and decodes it again, then feeds the decoder bytes that are no
 * picture, which must give an empty result.
 */
#include "platform/codec/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Bitmap, PngRoundTripKeepsEveryPixel) {
  platform::Bitmap bitmap;
  bitmap.width = 3;
  bitmap.height = 2;
  // Four bytes a pixel, row by row. The third pixel is blue with alpha 0, so its colour must
  // survive full transparency.
  bitmap.rgba = {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,
                 1,   2, 3, 4,   250, 251, 252, 253, 9, 8, 7,   255};
  std::vector<std::uint8_t> png = platform::encodePng(bitmap);
  ASSERT_FALSE(png.empty());
  auto decoded = platform::decodeImage(png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->rgba, bitmap.rgba);
  EXPECT_EQ(decoded->pixel(1, 0), 0x00FF0080u);
  // Coordinates outside the picture read as 0.
  EXPECT_EQ(decoded->pixel(5, 5), 0u);
}

TEST(Bitmap, BytesThatAreNoPictureDecodeToNothing) {
  for (const std::string& text : {std::string(), std::string("not an image"),
                                  std::string("\x89PNG\r\n\x1a\n truncated", 18)}) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_FALSE(platform::decodeImage(bytes).has_value()) << text;
  }
}

}  // namespace
