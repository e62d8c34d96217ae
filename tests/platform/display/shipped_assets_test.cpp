// The artwork the build generates loads with the display's own loaders at every scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/display/bitmap_font.h"
#include "platform/display/texture_atlas.h"
#include "tests/support/paths.h"

namespace {

using namespace platform::display;

// Only the 1x font folder decides whether the test is skipped. Once it exists, the texture and
// font folders for scales 1 to 4 must exist too, as the directory iterator throws on a missing
// one.
TEST(ShippedAssets, FontsAndAtlasesLoadAtEveryScale) {
  auto assets = testing_support::installDir() / "assets";
  if (!std::filesystem::exists(assets / "fonts" / "1x")) GTEST_SKIP() << "no artwork built";
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    auto folder = std::to_string(scale) + "x";
    for (const auto& entry : std::filesystem::directory_iterator(assets / "textures" / folder)) {
      if (entry.path().extension() != ".xml") continue;
      auto atlas = TextureAtlas::fromFile(entry.path().string(), scale);
      // A failed assertion leaves the whole test, so the later files and scales are not tried.
      ASSERT_TRUE(atlas) << atlas.error;
      EXPECT_FALSE(atlas.value->getNames().empty());
    }
    for (const auto& entry : std::filesystem::directory_iterator(assets / "fonts" / folder)) {
      auto ext = entry.path().extension();
      if (ext != ".fnt" && ext != ".xml") continue;
      auto font = BitmapFont::fromFile(entry.path().string(), scale);
      ASSERT_TRUE(font) << font.error;
      EXPECT_NE(font.value->glyph(U'A'), nullptr);
      TextFormat format;
      format.size = 36;
      TextLayout layout = font.value->layout("Near By", 300, 48, format);
      // Seven characters give six glyphs because the space has no picture. A font lacking one of
      // these letters would give fewer, as missing characters are skipped.
      EXPECT_EQ(layout.glyphs.size(), 6u);
      EXPECT_TRUE(layout.fits);
    }
  }
}

}  // namespace
