#pragma once
// A tiny bitmap font and texture atlas made in memory for display tests, with metrics easy
// to reason about. At scale s every pixel figure is multiplied by s, so the point metrics
// stay the same at every scale.
//
// Font "TestFont": size 20, line height 20, baseline 16. Letters, digits and ".,:-" are
// solid white 8 × 16 boxes at x offset 1, y offset 2, advancing 10; "i" and "l" are 2 wide
// advancing 4; the space advances 5 and has no picture. Kerning "A" then "V": -2.
//
// Atlas: "QUAD" a white 4 × 4 square; "ICON_SQUARE.png" a white 16 × 16 square;
// "ICON_TRIM" an 8 × 8 white square trimmed out of a 16 × 16 frame (offset 4, 4);
// "ICON_HALF" 16 × 8, its left half white and its right half transparent.

#include <memory>
#include <string>

#include "platform/codec/bitmap.h"
#include "platform/display/bitmap_font.h"
#include "platform/display/texture_atlas.h"

namespace testing_support {

struct FontFixture {
  platform::Bitmap page;
  std::string xml;  // its page file is "testfont.png"
};
FontFixture makeTestFont(int scale = 1);
std::shared_ptr<platform::display::BitmapFont> loadTestFont(int scale = 1);

struct AtlasFixture {
  platform::Bitmap picture;
  std::string xml;  // its imagePath is "atlas.png"
};
AtlasFixture makeTestAtlas(int scale = 1);
std::shared_ptr<platform::display::TextureAtlas> loadTestAtlas(int scale = 1);

}  // namespace testing_support
